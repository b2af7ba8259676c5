import QtQuick
import QtQuick.Controls
import Brindock
import content

// One square page button; every instance declares clickAction(value).
Button {
    id: paginationButton

    property string label: ""
    property bool selected: false
    property int value: 1

    function clickAction(value) {}

    flat: true
    width: 50
    height: 50
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    onClicked: paginationButton.clickAction(paginationButton.value)
    // Return and Enter press the button, as Space does.
    Keys.onReturnPressed: paginationButton.clicked()
    Keys.onEnterPressed: paginationButton.clicked()

    contentItem: Text {
        text: paginationButton.label
        textFormat: Text.PlainText
        font: Constants.font
        color: Constants.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        color: paginationButton.down ? Constants.secondary_clicked : Constants.backgroundColor
        border.color: paginationButton.selected ? Constants.lineColor : Constants.unchosenPageBorderColor
        border.width: paginationButton.selected ? 2 : 1
    }

    // Inside the button: the buttons of the row touch.
    FocusFrame {
        shown: paginationButton.visualFocus
        gap: -6
    }
}
