import QtQuick
import QtQuick.Controls
import QtTest

// The main window's two folder dialogs, the export's and the firmware's: one popup each, shown
// again at every opening, cancelled by Escape, folder names shown as they are.
Item {
    id: root

    MainWindowTestCase {
        id: testCase
        name: "FolderDialogs"

        // Each folder dialog is one popup, shown again at every opening: a closed one leaves no
        // popup or folder list in the window.
        function test_folderDialogsOpenTheirOwnPopupAgain_data() {
            return [
                { tag: "export", dialog: "folderDialog",
                  open: function () { select([4]); app.sendAskToExportVentilation() } },
                { tag: "firmware", dialog: "folderDialogUpdate", open: function () { app.showUpdateDialog() } },
            ]
        }

        function test_folderDialogsOpenTheirOwnPopupAgain(data) {
            dokManager.setReturnValue("getLastExportPath", "file:///usr/share")
            const folderDialog = dialog(data.dialog)
            let firstList = null
            for (let opening = 0; opening < 4; ++opening) {
                data.open()
                tryVerify(function () { return folderDialog.visible && folderList() && folderList().visible })
                if (firstList === null)
                    firstList = folderList()
                verify(folderList() === firstList, "opening " + opening + " shows the first popup")
                compare(dialog(data.dialog), folderDialog)
                folderDialog.reject()
                tryVerify(function () { return folderList() === null }, 5000, "no folder list left shown")
                compare(openDialogs(), [])
            }
            compare(dokManager.callNames().indexOf("exportVentilation"), -1)
            compare(dokManager.callNames().indexOf("updateFirmware"), -1)
        }

        // Escape cancels a folder dialog as its Cancel button does: it closes, and nothing is
        // exported or updated.
        function test_escapeCancelsAFolderDialog_data() {
            return test_folderDialogsOpenTheirOwnPopupAgain_data()
        }

        function test_escapeCancelsAFolderDialog(data) {
            dokManager.setReturnValue("getLastExportPath", "file:///usr/share")
            const folderDialog = dialog(data.dialog)
            const rejected = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"rejected\" }",
                                                      testCase)
            rejected.target = folderDialog
            data.open()
            tryVerify(function () { return folderDialog.visible && folderList() && folderList().visible })
            verify(testEnvironment.waitForPolished(app.contentItem), "the window is laid out")
            testEnvironment.keyClick(app, Qt.Key_Escape)
            tryCompare(rejected, "count", 1)
            tryVerify(function () { return !folderDialog.visible }, 5000, data.dialog + " closes")
            compare(openDialogs(), [])
            compare(dokManager.callNames().indexOf("exportVentilation"), -1)
            compare(dokManager.callNames().indexOf("updateFirmware"), -1)
        }

        // The texts of the folder dialogs' own items are plain: a folder name with markup shows as
        // it is, in the list and in the path above it.
        function test_folderNamesShowAsPlainText_data() {
            return [
                { tag: "export", dialog: "folderDialog", open: function (folder) {
                    select([4])
                    dokManager.setReturnValue("getLastExportPath", folder)
                    app.sendAskToExportVentilation()
                } },
                { tag: "firmware", dialog: "folderDialogUpdate", open: function (folder) {
                    // Before its first opening the dialog takes the folder it opens in.
                    dialog("folderDialogUpdate").currentFolder = folder.substring(0, folder.lastIndexOf("/"))
                    app.showUpdateDialog()
                } },
            ]
        }

        function textItemsIn(item) {
            let found = item.textFormat !== undefined && item.text !== undefined ? [item] : []
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(textItemsIn(item.children[i]))
            return found
        }

        function test_folderNamesShowAsPlainText(data) {
            const folder = testEnvironment.makeFolder(data.tag + "/<b>bold/<i>inner")
            verify(folder !== "")
            data.open(folder)
            const folderDialog = dialog(data.dialog)
            tryVerify(function () { return folderDialog.visible && folderList() && folderList().count === 1 })
            let texts = []
            tryVerify(function () {
                texts = textItemsIn(app.contentItem.Overlay.overlay).filter(item => item.visible)
                const shown = texts.map(item => item.text)
                return shown.indexOf("<i>inner") >= 0 && shown.indexOf("<b>bold") >= 0
            }, 5000, "the folder and the one above it are shown")
            for (const item of texts.filter(item => item.text.indexOf("<") >= 0))
                compare(item.textFormat, Text.PlainText, item.text)
            folderDialog.reject()
            tryVerify(function () { return !folderDialog.visible })
        }
    }
}
