import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs

// A message dialog whose title is shown whole. Qt's own message dialog draws its title on one
// line no wider than the dialog's background (320 px in Material) and cuts the rest: a longer
// title widens the background. Qt 6.4's fault worked around: the README's known limits say how to
// see that Qt no longer needs it.
MessageDialog {
    id: dialog

    function fitToTitle() {
        const window = dialog.parentWindow as Window
        if (!window)
            return
        const popups = window.contentItem.Overlay.overlay.children
        for (let i = 0; i < popups.length; ++i) {
            const popup = popups[i]
            if (!popup.header || popup.header.text !== dialog.title || !popup.background)
                continue
            const titleWidth = popup.implicitHeaderWidth - popup.leftInset - popup.rightInset
            if (titleWidth > popup.background.implicitWidth)
                popup.background.implicitWidth = titleWidth
        }
    }

    onVisibleChanged: {
        if (visible)
            fitToTitle()
    }
}
