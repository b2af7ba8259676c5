import QtQuick
import Brindock

Rectangle {
    id: screen01

    width: parent ? parent.width : Constants.width
    height: parent ? parent.height : Constants.height
    color: Constants.backgroundColor

    Row {
        id: row

        width: screen01.width
        height: screen01.height

        MainMenu {
            id: mainMenu
            objectName: "mainMenu"
            mainMenuId: mainView
        }

        MainView {
            id: mainView
            objectName: "mainView"
        }
    }
}
