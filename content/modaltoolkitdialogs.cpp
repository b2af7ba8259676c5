#include "modaltoolkitdialogs.h"

#include <QChildEvent>
#include <QEvent>
#include <QVariant>

namespace {
// Popup.NoAutoClose and Popup.CloseOnEscape
constexpr int noAutoClose = 0x00;
constexpr int closeOnEscape = 0x10;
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
    if (watched == watchedWindow && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // A message dialog is answered by its buttons only; Escape cancels a folder dialog, as
        // its Cancel button does.
        if (child->inherits("QQuickMessageDialogImpl")) {
            child->setProperty("modal", true);
            child->setProperty("closePolicy", noAutoClose);
        } else if (child->inherits("QQuickFolderDialogImpl")) {
            child->setProperty("modal", true);
            child->setProperty("closePolicy", closeOnEscape);
        }
    }
    return QObject::eventFilter(watched, event);
}
