import QtQuick
import QtQuick.Controls
import Brindock
import content

// One coloured command button; every instance declares onActionClicked().
Button {
    id: actionButton

    property string actionLabel: ""
    property color buttonColor: Constants.actionColor

    function onActionClicked() {}

    width: 100
    height: 40
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    opacity: enabled ? 1 : 0.3

    onClicked: actionButton.onActionClicked()
    // Return and Enter press the button, as Space does.
    Keys.onReturnPressed: actionButton.clicked()
    Keys.onEnterPressed: actionButton.clicked()

    contentItem: Text {
        text: qsTr(actionButton.actionLabel)
        textFormat: Text.PlainText
        color: Constants.labelColor
        font: Constants.fontMenu
        fontSizeMode: Text.Fit
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 5
        color: actionButton.down ? Constants.secondary_clicked : actionButton.buttonColor
        border.width: 1
        border.color: actionButton.down ? Constants.secondary_clicked : Constants.labelColor
    }

    FocusFrame {
        shown: actionButton.visualFocus
        aroundRadius: 5
    }
}
