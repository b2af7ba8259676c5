#pragma once

#include <QList>
#include <QString>

#include <functional>

class QObject;
class QQuickItem;
class QQuickWindow;

// Finds what a person sees in a Qt Quick window and acts on it with real input events.
namespace WindowDriver {

// Every item under root, root included, depth first.
QList<QQuickItem *> itemsUnder(QQuickItem *root);

// The first visible item under root (visible as a person sees it: itself and its parents) that
// satisfies the predicate.
QQuickItem *findVisible(QQuickItem *root, const std::function<bool(QQuickItem *)> &predicate);

// A visible button (any Quick Controls button) whose text, or a label drawn inside it, is the
// given one.
QQuickItem *button(QQuickItem *root, const QString &text);

// A visible item whose "text" property is the given one.
QQuickItem *text(QQuickItem *root, const QString &text);

// The texts of the visible items under root that have a non-empty "text" property.
QStringList visibleTexts(QQuickItem *root);

// The popups (dialogs, message dialogs) shown in the window, opening and closing ones included.
QList<QObject *> openPopups(QQuickWindow *window);
// An open popup with the given title, or nullptr.
QObject *openPopup(QQuickWindow *window, const QString &title);
// The item that draws a popup: its frame with header, content and footer.
QQuickItem *popupItem(QObject *popup);

// A left click at the item's centre, through the window.
void click(QQuickItem *item);

// Saves what the window shows as NAME.png in the folder of VELMORA_SCREENSHOT_DIR, or of the
// working directory's "screenshots"; returns the file name or an empty text.
QString screenshot(QQuickWindow *window, const QString &name);

} // namespace WindowDriver
