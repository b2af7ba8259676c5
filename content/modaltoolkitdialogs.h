#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Gives the message and folder dialogs shown over a window the behaviour of the platform's own
// dialogs. Qt Quick's fallbacks for MessageDialog and FolderDialog open as popups that ignore the
// dialog's modality: a click beside one closes it without an answer and reaches the item
// beneath. Each such popup, when its dialog first parents it to the window, is made modal; a
// message dialog is closed by its buttons only, a folder dialog also by Escape (its Cancel).
class ModalToolkitDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    using QObject::QObject;

    QObject *window() const { return watchedWindow; }
    void setWindow(QObject *window);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> watchedWindow;
};
