import QtQuick
import Brindock

Item {
    id: mainView

    property string currentScreen: "ventilation"

    function changeScreen(screen) {
    }
}
