import QtQuick

// Stands in for the main window as the screens reach it by name (`window`, `appWindow`): its
// size, the signal the list listens to, and the functions the screens call, each counted.
Item {
    id: standInWindow
    width: 1280
    height: 800

    property var appWindow: standInWindow
    property int removeRequests: 0
    property int exportRequests: 0
    property int updateDialogOpenings: 0
    property int diagnosticDialogOpenings: 0
    signal uncheckAll

    function sendVentilationNumberToRemove() { removeRequests += 1 }
    function sendAskToExportVentilation() { exportRequests += 1 }
    function showUpdateDialog() { updateDialogOpenings += 1 }
    function showDiagnosticDialog() { diagnosticDialogOpenings += 1 }
}
