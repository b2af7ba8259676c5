#include "modaltoolkitdialogs.h"

#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <array>

namespace {

// Popup.NoAutoClose and Popup.CloseOnEscape
constexpr int noAutoClose = 0x00;
constexpr int closeOnEscape = 0x10;

// The standard buttons of a dialog (Dialog.Ok, ...).
constexpr int okButton = 0x00000400;
constexpr int yesButton = 0x00004000;
constexpr int noButton = 0x00010000;
constexpr int cancelButton = 0x00400000;

// The button each key presses: the first of these that the dialog has.
constexpr std::array escapeButtons{cancelButton, noButton, okButton};
constexpr std::array enterButtons{okButton, yesButton};

QQuickItem *itemProperty(const QObject *object, const char *name)
{
    return object->property(name).value<QQuickItem *>();
}

bool holds(const QQuickItem *item, const QQuickItem *inner)
{
    return item && inner && (item == inner || item->isAncestorOf(inner));
}

// The dialog's button box, by its private class name (README, known limits).
QQuickItem *buttonBoxUnder(QQuickItem *item)
{
    if (!item || item->inherits("QQuickDialogButtonBox"))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *box = buttonBoxUnder(child))
            return box;
    }
    return nullptr;
}

// The button of the box for that standard button, or nullptr.
QObject *standardButton(QObject *buttonBox, int which)
{
    QObject *button = nullptr;
    QMetaObject::invokeMethod(buttonBox, "standardButton",
                              QGenericReturnArgument("QQuickAbstractButton*", &button),
                              QGenericArgument("QPlatformDialogHelper::StandardButton", &which));
    return button;
}

// The first of the buttons that the box has; its only button whatever the key.
template <std::size_t N>
QObject *answerButton(QObject *buttonBox, const std::array<int, N> &candidates)
{
    const int buttons = buttonBox->property("standardButtons").toInt();
    if (buttons != 0 && (buttons & (buttons - 1)) == 0)
        return standardButton(buttonBox, buttons);
    for (const int candidate : candidates) {
        if (buttons & candidate)
            return standardButton(buttonBox, candidate);
    }
    return nullptr;
}

} // namespace

void ModalToolkitDialogs::setWindow(QObject *window)
{
    if (window == watchedWindow)
        return;
    if (watchedWindow)
        watchedWindow->removeEventFilter(this);
    watchedWindow = window;
    if (watchedWindow)
        watchedWindow->installEventFilter(this);
    emit windowChanged();
}

bool ModalToolkitDialogs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != watchedWindow)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ChildAdded) {
        // The popups of Qt's own dialogs, by their private class names (README, known limits).
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->inherits("QQuickMessageDialogImpl")) {
            child->setProperty("modal", true);
            child->setProperty("closePolicy", noAutoClose);
            watchMessageDialog(child);
        } else if (child->inherits("QQuickFolderDialogImpl")) {
            child->setProperty("modal", true);
            child->setProperty("closePolicy", closeOnEscape);
        }
    } else if (event->type() == QEvent::KeyPress && answerKey(static_cast<QKeyEvent *>(event))) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ModalToolkitDialogs::watchMessageDialog(QObject *dialog)
{
    connect(dialog, SIGNAL(aboutToShow()), this, SLOT(messageDialogShown()));
    connect(dialog, SIGNAL(aboutToHide()), this, SLOT(messageDialogHiding()));
}

void ModalToolkitDialogs::messageDialogShown()
{
    unansweredDialogs.removeAll(sender());
    unansweredDialogs.append(sender());
}

void ModalToolkitDialogs::messageDialogHiding()
{
    unansweredDialogs.removeAll(sender());
}

// The unanswered message dialog whose popup holds the item, or nullptr.
QObject *ModalToolkitDialogs::unansweredDialogHolding(const QQuickItem *item) const
{
    for (const QPointer<QObject> &dialog : unansweredDialogs) {
        QQuickItem *content = dialog ? itemProperty(dialog, "contentItem") : nullptr;
        if (content && holds(content->parentItem(), item))
            return dialog;
    }
    return nullptr;
}

// The key presses a button of the message dialog that has the keyboard focus, once: a dialog
// that is closing takes no second answer.
bool ModalToolkitDialogs::answerKey(const QKeyEvent *key)
{
    const bool escape = key->key() == Qt::Key_Escape;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const auto *window = qobject_cast<QQuickWindow *>(watchedWindow);
    if ((!escape && !enter) || !window)
        return false;
    QQuickItem *focused = window->activeFocusItem();
    QObject *dialog = unansweredDialogHolding(focused);
    QQuickItem *buttonBox = dialog ? buttonBoxUnder(itemProperty(dialog, "footer")) : nullptr;
    if (!buttonBox)
        return false;
    QObject *button = nullptr;
    if (enter && focused->inherits("QQuickAbstractButton") && holds(buttonBox, focused))
        button = focused;
    else
        button = escape ? answerButton(buttonBox, escapeButtons) : answerButton(buttonBox, enterButtons);
    if (!button)
        return false;
    unansweredDialogs.removeAll(dialog);
    // As a click does: the box hears the button's clicked() and answers the dialog.
    QMetaObject::invokeMethod(button, "clicked");
    return true;
}
