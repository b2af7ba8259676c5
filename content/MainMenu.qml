import QtQuick
import Brindock

Item {
    id: mainMenu

    property var mainMenuId
}
