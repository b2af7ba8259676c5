import QtQuick
import QtQuick.Controls
import Brindock

// The program's in-window dialog: centred, closed only by its own buttons, white with a light
// square frame.
Dialog {
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.NoAutoClose
    // The frame lies just outside the title, whose own background would hide it.
    topInset: -1
    leftInset: -1
    rightInset: -1
    bottomInset: -1
    background: Rectangle {
        color: Constants.surfaceColor
        border.color: Constants.dialogFrameColor
    }
}
