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

    // Texts and lines on white, and the labels on coloured buttons and on the list header.
    readonly property color textColor: "black"
    readonly property color lineColor: "black"
    readonly property color labelColor: "white"
    readonly property color disabledLabelColor: "gray"
    readonly property color surfaceColor: "white"

    // The frame round the control that has the keyboard focus, and the one on the list header.
    readonly property color focusColor: secondary
    readonly property color focusOnSecondaryColor: labelColor

    // The in-window dialogs' frame.
    readonly property color dialogFrameColor: "#c8c8c8"

    // The list: the grey of every other row, the rows' and the header's border.
    readonly property color oddRowColor: "#30696969"
    readonly property color gridColor: "#69696969"
    readonly property color unchosenPageBorderColor: "gray"

    // Command buttons: Download, Delete, Export, and the fill of one given no colour.
    readonly property color downloadColor: "#009933"
    readonly property color deleteColor: "#CA151A"
    readonly property color exportColor: "#253081"
    readonly property color actionColor: "#bacdcb"

    // The serial-number entry of the device-mode dialog.
    readonly property color entryMatchColor: downloadColor
    readonly property color entryMismatchColor: "#FF0000"
    readonly property color entryDisabledColor: "#F4F4F4"
    readonly property color entryDisabledBorderColor: actionColor
    readonly property color placeholderColor: "#aaa"
}
