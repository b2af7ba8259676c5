import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import content
import Brindock

Item {
    id: settingsView

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    Column {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 100
        spacing: 10

        // Reads the stored setting each time the screen is shown; unchecked while hidden.
        // Only a click stores: hiding the screen flips the binding, not the setting.
        Switch {
            id: switch1
            objectName: "switch1"

            anchors.horizontalCenter: parent.horizontalCenter
            height: 80
            text: qsTr("Auto extract ventilations at connexion")
            font: Constants.font
            Material.accent: Constants.accent
            checked: visible ? dokManager.getAutoExtract() : false // qmllint disable unqualified

            onClicked: {
                console.log("onCheckedChanged : " + checked)
                dokManager.setAutoExtract(checked ? true : false) // qmllint disable unqualified
            }

            FocusFrame {
                around: switch1.indicator
                shown: switch1.visualFocus
                aroundRadius: height / 2
            }
        }

        InfosButton {
            id: updateButton
            objectName: "updateButton"

            function functionOnClicked() {
                appWindow.showUpdateDialog() // qmllint disable unqualified
            }

            height: 80
            enabled: false
            labelButton: "Velmora update"
            iconPath: "../images/update.png"
        }

        InfosButton {
            id: diagnosticButton
            objectName: "diagnosticButton"

            function functionOnClicked() {
                appWindow.showDiagnosticDialog() // qmllint disable unqualified
            }

            height: 80
            enabled: false
            labelButton: "Velmora Mode"
            iconPath: "../images/diagnostic.png"
        }
    }

    // Acts while hidden too, so the buttons are right whenever the screen is opened.
    Connections {
        target: talvik // qmllint disable unqualified
        function onDeviceDiscovered() {
            updateButton.enabled = true
            diagnosticButton.enabled = true
        }
        function onConnectionLost() {
            updateButton.enabled = false
            diagnosticButton.enabled = false
        }
    }
}
