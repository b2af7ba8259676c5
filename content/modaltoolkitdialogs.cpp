#include "modaltoolkitdialogs.h"

#include <QChildEvent>
#include <QEvent>
#include <QVariant>

namespace {
// Popup.NoAutoClose
constexpr int noAutoClose = 0;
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
        if (child->inherits("QQuickMessageDialogImpl") || child->inherits("QQuickFolderDialogImpl")) {
            child->setProperty("modal", true);
            child->setProperty("closePolicy", noAutoClose);
        }
    }
    return QObject::eventFilter(watched, event);
}
