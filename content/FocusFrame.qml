import QtQuick
import Brindock

// The frame drawn round a control while it has the keyboard focus from Tab (its visualFocus);
// a click that gives it the focus draws nothing, so the control looks as it does with the mouse.
Rectangle {
    id: focusFrame

    // What the frame goes round: the control, or a part of it such as its indicator.
    property Item around: parent
    property bool shown: false
    // The space between that item's edge and the frame.
    property real gap: 2
    // The corner radius of the item framed; the frame's own follows it.
    property real aroundRadius: 0

    anchors.fill: around
    anchors.margins: -(gap + border.width)
    radius: aroundRadius > 0 ? aroundRadius + gap + border.width : 0
    color: "transparent"
    border.width: 2
    border.color: Constants.focusColor
    visible: shown
}
