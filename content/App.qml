import QtQuick
import Brindock

Window {
    id: window

    property Window appWindow: window

    signal uncheckAll

    width: Constants.width
    height: Constants.height
    minimumWidth: 1280
    minimumHeight: 800
    visible: true
    title: "Velmora Quorix"

    onWidthChanged: console.log(height + " and " + width)
    onHeightChanged: console.log(height + " and " + width)

    Component.onCompleted: dokManager.init()
    onClosing: dokManager.close()

    Screen01 {
        id: mainScreen
    }

    DiagnosticDialog {
        id: diagnosticDialog
    }
}
