#include "windowdriver.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

namespace WindowDriver {

QList<QQuickItem *> itemsUnder(QQuickItem *root)
{
    QList<QQuickItem *> items;
    if (!root)
        return items;
    items.append(root);
    for (QQuickItem *child : root->childItems())
        items.append(itemsUnder(child));
    return items;
}

namespace {

bool shown(QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0 && item->window();
}

bool isButton(QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton");
}

} // namespace

QQuickItem *findVisible(QQuickItem *root, const std::function<bool(QQuickItem *)> &predicate)
{
    for (QQuickItem *item : itemsUnder(root)) {
        if (shown(item) && predicate(item))
            return item;
    }
    return nullptr;
}

// A button shows its text, or a label of its own drawn inside it.
bool showsLabel(QQuickItem *button, const QString &label)
{
    if (button->property("text").toString() == label)
        return true;
    const QList<QQuickItem *> inside = itemsUnder(button);
    return std::any_of(inside.begin() + 1, inside.end(), [&](QQuickItem *item) {
        return !isButton(item) && shown(item) && item->property("text").toString() == label;
    });
}

QQuickItem *button(QQuickItem *root, const QString &label)
{
    return findVisible(root, [&](QQuickItem *item) { return isButton(item) && showsLabel(item, label); });
}

QQuickItem *text(QQuickItem *root, const QString &wanted)
{
    return findVisible(root, [&](QQuickItem *item) {
        return !isButton(item) && item->property("text").toString() == wanted;
    });
}

QStringList visibleTexts(QQuickItem *root)
{
    QStringList texts;
    for (QQuickItem *item : itemsUnder(root)) {
        const QString value = item->property("text").toString();
        if (shown(item) && !value.isEmpty() && !isButton(item))
            texts.append(value);
    }
    return texts;
}

QList<QObject *> openPopups(QQuickWindow *window)
{
    QList<QObject *> popups;
    const QList<QObject *> objects = window->findChildren<QObject *>();
    for (QObject *object : objects) {
        // Shown from the start of its opening until the end of its closing.
        if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            popups.append(object);
    }
    return popups;
}

QObject *openPopup(QQuickWindow *window, const QString &title)
{
    for (QObject *popup : openPopups(window)) {
        if (popup->property("title").toString() == title)
            return popup;
    }
    return nullptr;
}

QQuickItem *popupItem(QObject *popup)
{
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

void click(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QString screenshot(QQuickWindow *window, const QString &name)
{
    QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::current().filePath("screenshots");
    if (!QDir().mkpath(folder))
        return {};
    const QString file = QDir(folder).filePath(name + ".png");
    return window->grabWindow().save(file) ? file : QString();
}

} // namespace WindowDriver
