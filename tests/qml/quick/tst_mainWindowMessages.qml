import QtQuick
import QtTest

// The main window against the stand-ins: the message each signal opens, its title and texts,
// and how the texts it is given show.
Item {
    id: root

    MainWindowTestCase {
        id: testCase
        name: "MainWindowMessages"

        function test_signalOpensItsDialog_data() {
            const unplug = ".<br><b>You can now unplug the device.</b>"
            const database = "C:\\Users\\me\\Documents\\brindock.db"
            const exports = "C:\\Users\\me\\Exports"
            const closeOthers = "Close any program that may be using the file (a backup, a virus scanner)"
            const otherFolder = "<br>Choose another folder, one you can write to with enough free space, and export again."
            return [
                { tag: "erasingVentilations", emit: function () { dokManager.erasingVentilations(3) },
                  dialog: "erasingVentilationsDialog", title: "Dowloading ventilations in progress ...",
                  texts: ["Please do not turn off Velmora while downloading ventilations"],
                  log: ["onErasingVentilations 3"] },
                { tag: "ventilationsExtractedEnd without download", emit: function () { talvik.ventilationsExtractedEnd() },
                  dialog: "messageDialog", title: "No ventilation extracted",
                  text: "No ventilation is available on the device" + unplug, log: [] },
                { tag: "noVentilationToExtract", emit: function () { dokManager.noVentilationToExtract() },
                  dialog: "messageDialog", title: "No ventilation extracted",
                  text: "No ventilation is available on the device" + unplug, log: ["onNoVentilationToExtract"] },
                { tag: "talvikCommunicationFailed", emit: function () { talvik.talvikCommunicationFailed() },
                  dialog: "messageDialogLastOperationFailed", title: "Last operation failed",
                  text: "Last operation failed, please retry", log: [] },
                { tag: "storingFailed", emit: function () { dokManager.storingFailed() },
                  dialog: "messageDialogLastOperationFailed", title: "Last operation failed",
                  text: "Last operation failed, please retry", log: ["onStoringFailed"] },
                { tag: "ventilationsUnreadable", emit: function () { dokManager.ventilationsUnreadable(database) },
                  dialog: "messageDialogDatabaseUnreadable", title: "Ventilation database unreadable",
                  text: "The ventilation database <b>" + database + "</b> cannot be read: the list may not show"
                        + " every stored ventilation.<br>" + closeOthers + " and start Velmora Quorix again."
                        + " A damaged file is left as it is: restore it from a backup.",
                  log: ["onVentilationsUnreadable"] },
                { tag: "exportUnreadable", emit: function () { dokManager.exportUnreadable(database) },
                  dialog: "messageDialogExportFailed", title: "Ventilations not saved",
                  text: "The selected ventilations could not be read from the database <b>" + database
                        + "</b>. Nothing was saved.<br>" + closeOthers + " and export again.", log: [] },
                { tag: "exportMissing one", emit: function () { dokManager.exportMissing(1) },
                  dialog: "messageDialogExportFailed", title: "Ventilations not saved",
                  text: "One of the selected ventilations is no longer in the database. Nothing was saved."
                        + "<br>Start Velmora Quorix again to list the stored ventilations.", log: [] },
                { tag: "exportMissing two", emit: function () { dokManager.exportMissing(2) },
                  dialog: "messageDialogExportFailed", title: "Ventilations not saved",
                  text: "2 of the selected ventilations are no longer in the database. Nothing was saved."
                        + "<br>Start Velmora Quorix again to list the stored ventilations.", log: [] },
                { tag: "exportFailed on the first file", emit: function () { dokManager.exportFailed(exports, 0, 3) },
                  dialog: "messageDialogExportFailed", title: "Ventilations not saved",
                  text: "The ventilations could not be saved in <b>" + exports + "</b>." + otherFolder, log: [] },
                { tag: "exportFailed part-way", emit: function () { dokManager.exportFailed(exports, 2, 5) },
                  dialog: "messageDialogExportFailed", title: "Ventilations not saved",
                  text: "Only 2 of the 5 ventilations could be saved in <b>" + exports + "</b>." + otherFolder,
                  log: [] },
                { tag: "favoriteRefused", emit: function () { dokManager.favoriteRefused(database) },
                  dialog: "messageDialogFavoriteRefused", title: "Favorite not saved",
                  text: "The database <b>" + database + "</b> refused the change: the star shows what is stored.<br>"
                        + closeOthers + " and try again.", log: [] },
                { tag: "deletionRefused", emit: function () { dokManager.deletionRefused(database) },
                  dialog: "messageDialogDeletionRefused", title: "Ventilations not deleted",
                  text: "The selected ventilations could not all be deleted from the database <b>" + database
                        + "</b>.<br>" + closeOthers + " and delete again.", log: [] },
                { tag: "olderVersion", emit: function () { dokManager.olderVersion("1.3.0", "file:///tmp/firmware") },
                  dialog: "messageDialogAskUserDowngrade", title: "Older version",
                  text: "Are you sure you want to downgrade to 1.3.0 ?", log: [] },
                { tag: "badFirmwareFolder", emit: function () { dokManager.badFirmwareFolder() },
                  dialog: "badFirmwareFolder", title: "Firmware folder not valid",
                  text: "The selected folder does not contain a valid firmware", log: [] },
                { tag: "startUpdate", emit: function () { talvik.startUpdate() },
                  dialog: "updateDialog", title: "Update in progress",
                  texts: ["0 %", "Please do not turn off Velmora while updating"], log: [] },
                { tag: "updateFailed", emit: function () { talvik.updateFailed() },
                  dialog: "messageDialogUpdateFailed", title: "Update failed",
                  text: "Please retry, if the problem persists, please contact the support", log: [] },
                { tag: "updateSuccesful", emit: function () { talvik.updateSuccesful() },
                  dialog: "messageDialogUpdateSuccess", title: "Update ok",
                  text: "Update finished successfully", log: [] },
                { tag: "enablingDiagnosticModeSent", emit: function () { talvik.enablingDiagnosticModeSent() },
                  dialog: "messageDialogEnablingDiagnosticModeSent", title: "Velmora mode updated",
                  texts: ["1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if diagnostic mode is activated", "Ok"],
                  log: ["onEnablingDiagnosticModeSent"] },
                { tag: "disablingDiagnosticModeSent", emit: function () { talvik.disablingDiagnosticModeSent() },
                  dialog: "messageDialogDisablingDiagnosticModeSent", title: "Velmora mode updated",
                  texts: ["1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if monitored mode is activated", "Ok"],
                  log: ["onDisablingDiagnosticModeSent"] },
            ]
        }

        function test_signalOpensItsDialog(data) {
            data.emit()
            const shown = dialog(data.dialog)
            tryVerify(function () { return shown.visible })
            compare(openDialogs(), [data.dialog])
            compare(shown.title, data.title)
            if (data.text !== undefined)
                compare(shown.text, data.text)
            else
                compare(textsIn(shown.contentItem), data.texts)
            compare(testEnvironment.logLines, data.log)
            compare(talvik.calls(), [])
            compare(dokManager.calls(), [])
        }

        // Every title is drawn whole, the longest one included, and the dialog stays centred.
        function test_messageTitlesShowWhole_data() {
            return [
                { tag: "download result", title: "Ventilations extracted successfully",
                  emit: function () { dokManager.erasingVentilations(3); talvik.ventilationsExtractedEnd() } },
                { tag: "nothing downloaded", title: "No ventilation extracted",
                  emit: function () { dokManager.noVentilationToExtract() } },
                { tag: "firmware folder", title: "Firmware folder not valid",
                  emit: function () { dokManager.badFirmwareFolder() } },
            ]
        }

        function test_messageTitlesShowWhole(data) {
            data.emit()
            let popup = null
            tryVerify(function () { popup = shownPopup(data.title); return popup && popup.opened !== false })
            verify(testEnvironment.waitForPolished(popup), "the dialog is laid out")
            const title = popup.header
            verify(!title.truncated, title.text + " is cut")
            verify(title.width >= title.implicitWidth)
            verify(popup.width >= 320)
            fuzzyCompare(popup.x + popup.width / 2, app.width / 2, 1)
        }

        // The version read from an image stops at its first character that is not printable
        // ASCII, and after 32 characters; Yes still sends the folder of the question.
        function test_downgradeQuestionShowsThePrintableVersion_data() {
            return [
                { tag: "padded with NUL", version: "1.5.0" + "\u0000".repeat(2000), shown: "1.5.0" },
                { tag: "followed by a line break", version: "1.5.0\nbuild 7", shown: "1.5.0" },
                { tag: "followed by a non-ASCII letter", version: "1.5.0\u00e9t\u00e9", shown: "1.5.0" },
                { tag: "long printable text", version: "1.5.0-" + "x".repeat(60), shown: "1.5.0-" + "x".repeat(26) },
                { tag: "just a version", version: "1.5.0", shown: "1.5.0" },
                { tag: "empty", version: "", shown: "" },
            ]
        }

        function test_downgradeQuestionShowsThePrintableVersion(data) {
            dokManager.olderVersion(data.version, "file:///tmp/firmware")
            const question = dialog("messageDialogAskUserDowngrade")
            tryVerify(function () { return question.visible })
            compare(question.text, "Are you sure you want to downgrade to " + data.shown + " ?")
            answer("messageDialogAskUserDowngrade", "Yes")
            compare(dokManager.calls(), [{ name: "updateFirmware", arguments: ["file:///tmp/firmware", true] }])
        }

        // A version read from a firmware image is shown as it is, even with markup characters.
        function test_outsideTextsShowAsPlainText_data() {
            return [
                { tag: "tag", version: "1.0<b>2" },
                { tag: "entity", version: "1.0&lt;2" },
                { tag: "ampersand", version: "1.0 & 2" },
                { tag: "plain", version: "1.0.2" },
            ]
        }

        function test_outsideTextsShowAsPlainText(data) {
            dokManager.olderVersion(data.version, "file:///tmp/firmware")
            const question = dialog("messageDialogAskUserDowngrade")
            tryVerify(function () { return question.visible })
            const shown = createTemporaryQmlObject("import QtQuick; Text {}", testCase)
            shown.text = question.text
            const expected = createTemporaryQmlObject("import QtQuick; Text { textFormat: Text.PlainText }", testCase)
            expected.text = "Are you sure you want to downgrade to " + data.version + " ?"
            compare(shown.implicitWidth, expected.implicitWidth)
            if (data.tag === "plain")
                compare(question.text, expected.text)
        }
    }
}
