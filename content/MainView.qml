import QtQuick
import Brindock

// The three screens are created once; switching only shows one and hides the others.
Item {
    id: mainView

    property string currentScreen: "ventilation"

    function changeScreen(screen) {
        if (screen === currentScreen)
            return
        if (screen === "ventilation" || screen === "informations" || screen === "settings")
            currentScreen = screen
    }

    width: parent ? 0.80 * parent.width : 0.80 * Constants.width
    height: parent ? parent.height : Constants.height

    VentilationsView {
        id: ventilationsView
        objectName: "ventilationsView"
        visible: mainView.currentScreen === "ventilation"
    }

    InfosView {
        id: infosView
        objectName: "infosView"
        visible: mainView.currentScreen === "informations"
    }

    SettingsView {
        id: settingsView
        objectName: "settingsView"
        visible: mainView.currentScreen === "settings"
    }
}
