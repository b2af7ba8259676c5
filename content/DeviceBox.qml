import QtQuick
import QtQuick.Controls
import Brindock

// Lower part of the side menu: the connection state and identity of the device, and Download.
Item {
    id: deviceBox

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    // A line of the box: shown as received, never as markup, and cut with an ellipsis at the
    // box's edge.
    component DeviceText: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Constants.font
        color: Constants.textColor
    }

    Rectangle {
        id: deviceBackdrop
        objectName: "deviceBackdrop"

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: deviceBox.width - 10
        height: 0.26 * deviceBox.height - 10
        color: Constants.backgroundColor
    }

    GroupBox {
        id: deviceGroupBox
        objectName: "deviceGroupBox"

        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        width: deviceBackdrop.width
        height: deviceBackdrop.height
        title: qsTr("Device")
        font.pointSize: 12

        Column {
            anchors.fill: parent
            spacing: 10

            DeviceText {
                id: statusText
                objectName: "statusText"

                text: "Status: Pending"

                Connections {
                    target: talvik // qmllint disable unqualified
                    function onDeviceDiscovered() {
                        statusText.text = "Status: Connected"
                    }
                    function onConnectionLost() {
                        statusText.text = "Status: Pending"
                    }
                }
            }

            DeviceText {
                id: nameText
                objectName: "nameText"

                text: "Serial Number: None"

                Connections {
                    target: talvik // qmllint disable unqualified
                    function onReceivedDeviceSerialNumber(serialNumber) {
                        nameText.text = "Serial Number: " + serialNumber
                    }
                    function onConnectionLost() {
                        nameText.text = "Serial Number: None"
                    }
                }
            }

            DeviceText {
                id: versionText
                objectName: "versionText"

                text: "Version: None"

                Connections {
                    target: talvik // qmllint disable unqualified
                    function onReceivedDeviceVersion(versionName) {
                        versionText.text = "Version: " + versionName
                    }
                    function onConnectionLost() {
                        versionText.text = "Version: None"
                    }
                }
            }

            MainMenuButton {
                id: downloadButton
                objectName: "downloadButton"

                function functionOnClicked() {
                    talvik.extractVentilations() // qmllint disable unqualified
                }

                height: 60
                labelButton: "Download"
                buttonColor: Constants.downloadColor
                iconPath: "images/download_icon.png"
            }
        }
    }
}
