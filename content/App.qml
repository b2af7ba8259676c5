import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Brindock
import content
import "Dialogs"
import "Dialogs/shownTexts.js" as ShownTexts

Window {
    id: window

    property Window appWindow: window

    signal uncheckAll

    width: Constants.width
    height: Constants.height
    minimumWidth: Constants.width
    minimumHeight: Constants.height
    visible: true
    title: "Velmora Quorix"

    onWidthChanged: console.log(height + " and " + width)
    onHeightChanged: console.log(height + " and " + width)

    Component.onCompleted: dokManager.init() // qmllint disable unqualified
    onClosing: dokManager.close() // qmllint disable unqualified

    function sendAskToExportVentilation() {
        if (dokManager.getVentilationNumberSelected() > 0) { // qmllint disable unqualified
            folderDialog.openAt(dokManager.getLastExportPath()) // qmllint disable unqualified
        } else {
            messageDialogExportNoVentilationSelected.open()
        }
    }

    function sendVentilationNumberToRemove() {
        const selected = dokManager.getVentilationNumberSelected() // qmllint disable unqualified
        if (selected > 0) {
            messageDialogConfirmDelete.nbVentilations = selected
            messageDialogConfirmDelete.open()
        } else {
            messageDialogDeleteNoVentilationSelected.open()
        }
    }

    function showUpdateDialog() {
        folderDialogUpdate.openAt("")
    }

    // One download outcome is shown at a time, the latest: the result, or the failure of the
    // download or of its storing. Qt's own message dialog, opened again while open, keeps showing
    // the text it opened with: an outcome still open is closed before the latest one opens
    // (Qt 6.4's fault worked around: README, known limits).
    function closeDownloadOutcomes() {
        const outcomes = [messageDialog, messageDialogLastOperationFailed]
        for (let i = 0; i < outcomes.length; ++i) {
            if (outcomes[i].visible)
                outcomes[i].close()
        }
    }

    function showDownloadResult(count) {
        closeDownloadOutcomes()
        messageDialog.nbVentilations = count
        messageDialog.open()
    }

    // A failure message opened again while open would keep its first text (the same fault of
    // Qt's): the latest one wins.
    function showFailure(dialog, text) {
        if (dialog.visible)
            dialog.close()
        dialog.text = text
        dialog.open()
    }

    function asPath(path) {
        return "<b>" + ShownTexts.asPlainText(path) + "</b>"
    }

    // What to do when another program may hold the database file, ending in the next step.
    function heldFileAdvice(nextStep) {
        return "<br>Close any program that may be using the file (a backup, a virus scanner) and " + nextStep
    }

    function showDownloadFailure() {
        closeDownloadOutcomes()
        messageDialogLastOperationFailed.open()
    }

    function showDiagnosticDialog() {
        // A new choice of mode: the instructions for the previous one are done with.
        messageDialogEnablingDiagnosticModeSent.close()
        messageDialogDisablingDiagnosticModeSent.close()
        diagnosticDialog.open()
    }

    Screen01 {
        id: mainScreen
        objectName: "mainScreen"
        anchors.fill: parent
    }

    DiagnosticDialog {
        id: diagnosticDialog
    }

    // The window takes no input while a message or folder dialog is open.
    ModalToolkitDialogs {
        window: window
    }

    Connections {
        target: dokManager // qmllint disable unqualified

        function onErasingVentilations(numberOfVentilations) {
            console.log("onErasingVentilations " + numberOfVentilations)
            erasingVentilationsDialog.nbVentilations = numberOfVentilations
            erasingVentilationsDialog.open()
        }

        function onNoVentilationToExtract() {
            console.log("onNoVentilationToExtract")
            window.showDownloadResult(0)
        }

        // The download could not be stored; it stays on the device.
        function onStoringFailed() {
            console.log("onStoringFailed")
            window.showDownloadFailure()
        }

        function onOlderVersion(version, path) {
            messageDialogAskUserDowngrade.newVersion = version
            messageDialogAskUserDowngrade.selectedFolder = path
            messageDialogAskUserDowngrade.open()
        }

        function onBadFirmwareFolder() {
            badFirmwareFolder.open()
        }

        function onVentilationsUnreadable(databasePath) {
            console.log("onVentilationsUnreadable")
            window.showFailure(messageDialogDatabaseUnreadable,
                               "The ventilation database " + window.asPath(databasePath)
                               + " cannot be read: the list may not show every stored ventilation."
                               + window.heldFileAdvice("start Velmora Quorix again. A damaged file is left as it is: restore it from a backup."))
        }

        function onExportUnreadable(databasePath) {
            window.showFailure(messageDialogExportFailed,
                               "The selected ventilations could not be read from the database "
                               + window.asPath(databasePath) + ". Nothing was saved."
                               + window.heldFileAdvice("export again."))
        }

        function onExportMissing(missing) {
            window.showFailure(messageDialogExportFailed,
                               (missing === 1 ? "One of the selected ventilations is"
                                              : missing + " of the selected ventilations are")
                               + " no longer in the database. Nothing was saved."
                               + "<br>Start Velmora Quorix again to list the stored ventilations.")
        }

        function onExportFailed(folder, saved, selected) {
            window.showFailure(messageDialogExportFailed,
                               (saved === 0 ? "The ventilations could not be saved in "
                                            : "Only " + saved + " of the " + selected + " ventilations could be saved in ")
                               + window.asPath(folder) + "."
                               + "<br>Choose another folder, one you can write to with enough free space, and export again.")
        }

        function onFavoriteRefused(databasePath) {
            window.showFailure(messageDialogFavoriteRefused,
                               "The database " + window.asPath(databasePath)
                               + " refused the change: the star shows what is stored."
                               + window.heldFileAdvice("try again."))
        }

        function onDeletionRefused(databasePath) {
            window.showFailure(messageDialogDeletionRefused,
                               "The selected ventilations could not all be deleted from the database "
                               + window.asPath(databasePath) + "."
                               + window.heldFileAdvice("delete again."))
        }

        // A refresh empties the selection: questions about the selected ventilations are void.
        function onCleanVentilationsDisplay() {
            messageDialogConfirmDelete.close()
            folderDialog.close()
        }
    }

    Connections {
        target: talvik // qmllint disable unqualified

        // Also when the download was reported failed before the device confirmed the erase after
        // all: the result replaces the failure.
        function onVentilationsExtractedEnd() {
            erasingVentilationsDialog.close()
            window.showDownloadResult(erasingVentilationsDialog.nbVentilations)
        }

        function onTalvikCommunicationFailed() {
            if (erasingVentilationsDialog.visible)
                erasingVentilationsDialog.close()
            window.showDownloadFailure()
        }

        function onStartUpdate() {
            updateDialogProgressBar.value = 0
            updateDialog.open()
        }

        function onUpdateProgress(progress) {
            updateDialogProgressBar.value = progress
        }

        function onUpdateFailed() {
            updateDialog.close()
            messageDialogUpdateFailed.open()
        }

        function onUpdateSuccesful() {
            updateDialog.close()
            messageDialogUpdateSuccess.open()
        }

        // One set of instructions at a time: those of the latest mode sent.
        function onEnablingDiagnosticModeSent() {
            console.log("onEnablingDiagnosticModeSent")
            messageDialogDisablingDiagnosticModeSent.close()
            messageDialogEnablingDiagnosticModeSent.open()
        }

        function onDisablingDiagnosticModeSent() {
            console.log("onDisablingDiagnosticModeSent")
            messageDialogEnablingDiagnosticModeSent.close()
            messageDialogDisablingDiagnosticModeSent.open()
        }
    }

    // The message dialogs' buttons by the names of Dialog's: the same values, and the only names
    // Qt 6.4's type description of MessageDialog lets the QML tools check (README, known limits).
    TitledMessageDialog {
        id: messageDialog
        objectName: "messageDialog"

        property int nbVentilations: 0

        buttons: Dialog.Ok
        title: nbVentilations === 0 ? "No ventilation extracted" : "Ventilations extracted successfully"
        text: nbVentilations === 0
              ? "No ventilation is available on the device.<br><b>You can now unplug the device.</b>"
              : "Number of ventilations extracted : " + nbVentilations
                + ".<br><b>You can now unplug the device.</b>"
    }

    TitledMessageDialog {
        id: messageDialogConfirmDelete
        objectName: "messageDialogConfirmDelete"

        property int nbVentilations: 0

        buttons: Dialog.Ok | Dialog.Cancel
        title: "Ventilation deletion"
        text: "Are you sure you want to delete these " + nbVentilations + " ventilations ?"

        onButtonClicked: function (button, role) {
            if (button !== Dialog.Ok)
                return
            // A refresh while the question was open empties the selection.
            if (dokManager.getVentilationNumberSelected() === 0) { // qmllint disable unqualified
                messageDialogDeleteNoVentilationSelected.open()
                return
            }
            dokManager.deleteVentilation() // qmllint disable unqualified
            window.uncheckAll()
        }
    }

    TitledMessageDialog {
        id: messageDialogConfirmExtraction
        objectName: "messageDialogConfirmExtraction"

        property string pathVentilations: ""

        buttons: Dialog.Ok | Dialog.Open
        title: "Ventilations extracted"
        text: "Ventilations are saved in " + ShownTexts.asPlainText(pathVentilations)

        onButtonClicked: function (button, role) {
            if (button === Dialog.Open)
                Qt.openUrlExternally(pathVentilations)
        }
    }

    TitledMessageDialog {
        id: messageDialogExportNoVentilationSelected
        objectName: "messageDialogExportNoVentilationSelected"
        buttons: Dialog.Ok
        title: "No ventilation selected"
        text: "Please select at least one ventilation to export"
    }

    TitledMessageDialog {
        id: messageDialogDeleteNoVentilationSelected
        objectName: "messageDialogDeleteNoVentilationSelected"
        buttons: Dialog.Ok
        title: "No ventilation selected"
        text: "Please select at least one ventilation to delete"
    }

    TitledMessageDialog {
        id: messageDialogLastOperationFailed
        objectName: "messageDialogLastOperationFailed"

        buttons: Dialog.Ok
        title: "Last operation failed"
        text: "Last operation failed, please retry"
    }

    TitledMessageDialog {
        id: messageDialogExportFailed
        objectName: "messageDialogExportFailed"
        buttons: Dialog.Ok
        title: "Ventilations not saved"
    }

    TitledMessageDialog {
        id: messageDialogDatabaseUnreadable
        objectName: "messageDialogDatabaseUnreadable"
        buttons: Dialog.Ok
        title: "Ventilation database unreadable"
    }

    TitledMessageDialog {
        id: messageDialogFavoriteRefused
        objectName: "messageDialogFavoriteRefused"
        buttons: Dialog.Ok
        title: "Favorite not saved"
    }

    TitledMessageDialog {
        id: messageDialogDeletionRefused
        objectName: "messageDialogDeletionRefused"
        buttons: Dialog.Ok
        title: "Ventilations not deleted"
    }

    TitledMessageDialog {
        id: messageDialogAskUserDowngrade
        objectName: "messageDialogAskUserDowngrade"

        property string newVersion: ""
        property string selectedFolder: ""

        buttons: Dialog.Yes | Dialog.No
        title: "Older version"
        text: "Are you sure you want to downgrade to " + ShownTexts.asPlainText(ShownTexts.printableVersion(newVersion)) + " ?"

        onButtonClicked: function (button, role) {
            if (button === Dialog.Yes)
                dokManager.updateFirmware(selectedFolder, true) // qmllint disable unqualified
        }
    }

    TitledMessageDialog {
        id: messageDialogUpdateSuccess
        objectName: "messageDialogUpdateSuccess"
        buttons: Dialog.Ok
        title: "Update ok"
        text: "Update finished successfully"
    }

    TitledMessageDialog {
        id: messageDialogUpdateFailed
        objectName: "messageDialogUpdateFailed"
        buttons: Dialog.Ok
        title: "Update failed"
        text: "Please retry, if the problem persists, please contact the support"
    }

    TitledMessageDialog {
        id: badFirmwareFolder
        objectName: "badFirmwareFolder"
        buttons: Dialog.Ok
        title: "Firmware folder not valid"
        text: "The selected folder does not contain a valid firmware"
    }

    ChosenFolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        title: "Select the file to export to"

        onAccepted: {
            console.log("selectedFolder: " + folderDialog.selectedFolder)
            // A download finishing while the dialog was open refreshes the list and empties the
            // selection: nothing would be saved.
            if (dokManager.getVentilationNumberSelected() === 0) { // qmllint disable unqualified
                messageDialogExportNoVentilationSelected.open()
                return
            }
            const folder = folderDialog.selectedFolder.toString()
            messageDialogConfirmExtraction.pathVentilations = folder
            // A failed export tells why itself, and keeps the selection.
            if (!dokManager.exportVentilation(folder)) // qmllint disable unqualified
                return
            messageDialogConfirmExtraction.open()
            window.uncheckAll()
        }
    }

    ChosenFolderDialog {
        id: folderDialogUpdate
        objectName: "folderDialogUpdate"
        title: "Select the firmware folder"

        onAccepted: {
            console.log("selectedFolder: " + folderDialogUpdate.selectedFolder)
            dokManager.updateFirmware(folderDialogUpdate.selectedFolder.toString(), false) // qmllint disable unqualified
        }
    }

    FramedDialog {
        id: erasingVentilationsDialog
        objectName: "erasingVentilationsDialog"

        property int nbVentilations: 0

        modal: true
        title: "Dowloading ventilations in progress ..."

        Label {
            text: "Please do not turn off Velmora while downloading ventilations"
        }
    }

    FramedDialog {
        id: updateDialog
        objectName: "updateDialog"

        modal: true
        title: "Update in progress"

        Column {
            spacing: 10

            Row {
                spacing: 10

                // As wide as its widest text: the bar beside it stays where it is.
                Text {
                    id: updateProgressText
                    objectName: "updateProgressText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: widestProgressText.advanceWidth
                    horizontalAlignment: Text.AlignRight
                    text: updateDialogProgressBar.value + " %"

                    TextMetrics {
                        id: widestProgressText
                        font: updateProgressText.font
                        text: "100 %"
                    }
                }

                Rectangle {
                    width: 300
                    height: 20
                    border.width: 1
                    border.color: Constants.lineColor

                    ProgressBar {
                        id: updateDialogProgressBar
                        objectName: "updateDialogProgressBar"
                        anchors.fill: parent
                        anchors.margins: 1
                        from: 0
                        to: 100
                        value: 0

                        background: Rectangle {
                            color: Constants.surfaceColor
                        }

                        // The fill ends inside the border.
                        contentItem: Item {
                            clip: true

                            Rectangle {
                                objectName: "updateProgressFill"
                                width: 300 * updateDialogProgressBar.value / 100
                                height: parent.height
                                color: Constants.secondary
                            }
                        }
                    }
                }
            }

            Text {
                text: "Please do not turn off Velmora while updating"
            }
        }
    }

    ModeUpdatedDialog {
        id: messageDialogEnablingDiagnosticModeSent
        objectName: "messageDialogEnablingDiagnosticModeSent"
        steps: qsTr("1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if diagnostic mode is activated")
    }

    ModeUpdatedDialog {
        id: messageDialogDisablingDiagnosticModeSent
        objectName: "messageDialogDisablingDiagnosticModeSent"
        steps: qsTr("1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if monitored mode is activated")
    }
}
