import QtQuick
import QtQuick.Controls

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
        color: "white"
        border.color: "#c8c8c8"
    }
}
