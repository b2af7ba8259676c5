import QtQuick
import content

Item {
    id: root

    Loader {
        id: splashScreenLoader
        source: "qrc:/content/splashscreen.qml"
        asynchronous: false
        onLoaded: splashScreenTimer.start()
    }

    Timer {
        id: splashScreenTimer
        objectName: "splashScreenTimer"
        interval: 2000
        repeat: false
        running: false
        onTriggered: mainWindowLoader.active = true
    }

    Loader {
        id: mainWindowLoader
        source: "qrc:/content/App.qml"
        active: false
        asynchronous: true
        onLoaded: {
            mainWindowLoader.item.visible = true
            splashScreenLoader.item.visible = false
            splashScreenLoader.source = ""
        }
    }
}
