import QtQuick 2.0
import QtQuick.Controls 2.0
import QtQuick.Window 2.2
import Brindock

Window {
    id: splashScreen
    modality: Qt.ApplicationModal
    flags: Qt.SplashScreen
    width: 810 * 70 / 100
    height: 1080 * 70 / 100

    Rectangle {
        id: splashRect
        anchors.fill: parent
        color: Constants.surfaceColor
        border.width: 1
        border.color: Constants.lineColor

        Image {
            id: splashImage
            anchors.fill: parent
            anchors.centerIn: parent
            source: "qrc:/content/images/splashscreen.png"
            antialiasing: true
        }
    }

    Component.onCompleted: visible = true
}
