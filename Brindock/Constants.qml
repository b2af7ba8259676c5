pragma Singleton
import QtQuick

QtObject {
    readonly property int width: 1280
    readonly property int height: 800

    readonly property font font: Qt.font({
                                             "family": Application.font.family,
                                             "pointSize": 12
                                         })
    readonly property font fontMenu: Qt.font({
                                                 "family": Application.font.family,
                                                 "pointSize": 12,
                                                 "bold": true
                                             })

    readonly property color backgroundColor: "#ffffff"
    readonly property color secondary: "#158FA7"
    readonly property color secondary_clicked: "#a0a0a0"
    // Switches, option buttons and the selection in a text entry.
    readonly property color accent: "#416b66"
}
