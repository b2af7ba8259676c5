#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickItem;

// Gives the message and folder dialogs shown over a window the behaviour of the platform's own
// dialogs. Qt Quick's fallbacks for MessageDialog and FolderDialog open as popups that ignore the
// dialog's modality: a click beside one closes it without an answer and reaches the item
// beneath. Each such popup, when its dialog first parents it to the window, is made modal; a
// folder dialog is closed by its buttons and by Escape (its Cancel); a message dialog is answered
// by its buttons only, and by the keys that press them: Escape its Cancel or No (its only button,
// or Ok), Return and Enter the button that has the keyboard focus, else its Ok or Yes.
// Qt 6.4's fault worked around, through the toolkit's private class names: the README's known
// limits say how to see that Qt no longer needs it.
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

private slots:
    void messageDialogShown();
    void messageDialogHiding();

private:
    void watchMessageDialog(QObject *dialog);
    QObject *unansweredDialogHolding(const QQuickItem *item) const;
    bool answerKey(const QKeyEvent *key);

    QPointer<QObject> watchedWindow;
    // The message dialogs shown and not yet answered, in the order they were shown.
    QList<QPointer<QObject>> unansweredDialogs;
};
