import QtQuick
import QtQuick.Controls
import Brindock
import content

// Every instance declares functionOnClicked(); a click calls it.
Button {
    id: control

    function functionOnClicked() {}

    property string labelButton: ""
    property string iconPath: ""
    property color buttonColor: Constants.secondary
    property color textColor: Constants.labelColor
    property color disabledTextColor: textColor
    // Resolved against this file's folder; a type built on this one resolves against its own.
    property url iconSource: Qt.resolvedUrl(iconPath)

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    text: labelButton
    // The background is as high as the button itself.
    topInset: 0
    bottomInset: 0

    onClicked: control.functionOnClicked()
    // Return and Enter press the button, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // The background and the label are named parts of the button: Qt creates them at once rather
    // than when first needed.
    // qmllint disable deferred-property-id
    background: Rectangle {
        id: buttonBackground
        objectName: "buttonBackground"

        radius: 10
        opacity: control.enabled ? 1 : 0.3
        color: control.buttonColor
        border.color: Constants.secondary

        states: [
            State {
                name: "normal"
                when: !control.down

                PropertyChanges {
                    target: buttonBackground
                    color: control.buttonColor
                    border.color: Constants.secondary
                }
            },
            State {
                name: "down"
                when: control.down

                PropertyChanges {
                    target: buttonBackground
                    color: Constants.secondary_clicked
                    border.color: Constants.secondary_clicked
                }
            }
        ]
    }

    contentItem: Item {
        Text {
            id: textItem
            objectName: "textItem"

            anchors.fill: parent
            text: control.text
            color: control.enabled ? control.textColor : control.disabledTextColor
            font: Constants.fontMenu
            fontSizeMode: Text.Fit
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Image {
            id: iconImage
            objectName: "iconImage"

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 35
            height: 35
            source: control.iconSource
            fillMode: Image.PreserveAspectFit
        }
    }
    // qmllint enable deferred-property-id

    FocusFrame {
        shown: control.visualFocus
        aroundRadius: 10
    }
}
