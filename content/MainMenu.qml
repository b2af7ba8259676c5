import QtQuick
import Brindock

Item {
    id: mainMenu

    property var mainMenuId

    width: parent ? 0.20 * parent.width : 0.20 * Constants.width
    height: parent ? parent.height : Constants.height

    Row {
        width: mainMenu.width
        height: mainMenu.height

        Rectangle {
            id: menuPanel
            objectName: "menuPanel"

            width: mainMenu.width - 1
            height: mainMenu.height
            color: Constants.backgroundColor

            MainMenuButton {
                id: mainMenuButtonVentilation
                objectName: "mainMenuButtonVentilation"

                function functionOnClicked() {
                    mainMenu.mainMenuId.changeScreen("ventilation")
                }

                anchors.top: parent.top
                anchors.topMargin: 30
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                height: 0.08 * menuPanel.height
                labelButton: qsTr("Ventilation")
                iconPath: "images/bar-chart.png"
                textColor: Constants.labelColor
            }

            MainMenuButton {
                id: mainMenuButtonSettings
                objectName: "mainMenuButtonSettings"

                function functionOnClicked() {
                    mainMenu.mainMenuId.changeScreen("settings")
                }

                anchors.top: mainMenuButtonVentilation.bottom
                anchors.topMargin: 10
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                height: 0.08 * menuPanel.height
                labelButton: "Settings"
                iconPath: "images/settings.png"
                textColor: Constants.labelColor
            }

            MainMenuButton {
                id: mainMenuButtonInformations
                objectName: "mainMenuButtonInformations"

                function functionOnClicked() {
                    mainMenu.mainMenuId.changeScreen("informations")
                }

                anchors.top: mainMenuButtonSettings.bottom
                anchors.topMargin: 10
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                height: 0.08 * menuPanel.height
                labelButton: "Informations"
                iconPath: "images/info.png"
                textColor: Constants.labelColor
            }

            Image {
                id: logoImage
                objectName: "logoImage"

                anchors.top: mainMenuButtonInformations.bottom
                anchors.topMargin: 240
                anchors.horizontalCenter: parent.horizontalCenter
                width: 0.9 * menuPanel.width
                height: 0.12 * menuPanel.height
                source: "images/logo-quellen.jpg"
                fillMode: Image.Stretch
            }

            DeviceBox {
                id: deviceBox
                objectName: "deviceBox"
            }
        }

        Rectangle {
            id: divider
            objectName: "divider"

            width: 2
            height: mainMenu.height
            color: Constants.lineColor
        }
    }
}
