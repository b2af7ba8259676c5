import QtQuick
import QtQuick.Controls
import QtTest

// The main window against the stand-ins: exporting and deleting the selected ventilations, from
// the button to the controller's call and the message after it.
Item {
    id: root

    MainWindowTestCase {
        id: testCase
        name: "ExportAndDelete"

        function test_exportWithoutSelection() {
            app.sendAskToExportVentilation()
            const notice = dialog("messageDialogExportNoVentilationSelected")
            tryVerify(function () { return notice.visible })
            compare(openDialogs(), ["messageDialogExportNoVentilationSelected"])
            compare(notice.title, "No ventilation selected")
            compare(notice.text, "Please select at least one ventilation to export")
            compare(dokManager.callNames(), ["getVentilationNumberSelected"])
            answer("messageDialogExportNoVentilationSelected", "OK")
            compare(dokManager.callNames(), ["getVentilationNumberSelected"])
            compare(uncheckAllSpy.count, 0)
        }

        function openExportFolderDialog(lastExportPath) {
            dokManager.setReturnValue("getLastExportPath", lastExportPath)
            app.sendAskToExportVentilation()
            const folderDialog = dialog("folderDialog")
            tryVerify(function () { return folderDialog.visible })
            compare(folderDialog.title, "Select the file to export to")
            compare(dokManager.callNames(), ["getVentilationNumberSelected", "getLastExportPath"])
            dokManager.clearCalls()
            return folderDialog
        }

        function test_exportThenOkOrOpen_data() {
            return [
                { tag: "OK", button: "OK", opened: [] },
                { tag: "Open", button: "Open", opened: ["file:///tmp"] },
            ]
        }

        function test_exportThenOkOrOpen(data) {
            select([4, 9])
            const folderDialog = openExportFolderDialog("file:///tmp")
            compare(folderDialog.currentFolder.toString(), "file:///")
            acceptFolder(folderDialog, "file:///tmp")
            const confirmation = dialog("messageDialogConfirmExtraction")
            tryVerify(function () { return confirmation.visible })
            compare(confirmation.title, "Ventilations extracted")
            compare(confirmation.text, "Ventilations are saved in file:///tmp")
            // The list answers uncheckAll() by emptying the selection.
            compare(dokManager.calls(), [{ name: "getVentilationNumberSelected", arguments: [] },
                                         { name: "exportVentilation", arguments: ["file:///tmp"] },
                                         { name: "resetSelectedVentilations", arguments: [] }])
            compare(uncheckAllSpy.count, 1)
            compare(testEnvironment.logLines, ["selectedFolder: file:///tmp"])
            answer("messageDialogConfirmExtraction", data.button)
            compare(testEnvironment.openedUrls, data.opened)
            compare(dokManager.callNames(), ["getVentilationNumberSelected", "exportVentilation",
                                             "resetSelectedVentilations"])
            compare(openDialogs(), [])
        }

        // The folder the open folder dialog shows as chosen in the toolkit's list.
        function shownChoice() {
            const list = folderList()
            return list && list.visible && list.currentItem ? list.currentItem.fileUrl.toString() : ""
        }

        // Open, without a click on a folder, exports into the last export folder, which the
        // dialog shows chosen in the folder above it; each opening starts at the folder stored
        // at that time, and hands the dialog that folder as its choice as it opens (all that a
        // native dialog takes). Real folders: the list is the toolkit's own.
        function test_openChoosesTheLastExportFolder_data() {
            return [
                { tag: "folders after others in their parent", folders: ["file:///usr/share", "file:///usr/lib"],
                  above: ["file:///usr", "file:///usr"] },
                { tag: "folders with subfolders", folders: ["file:///usr", "file:///etc"],
                  above: ["file:///", "file:///"] },
                { tag: "one in the other", folders: ["file:///usr/share", "file:///usr"],
                  above: ["file:///usr", "file:///"] },
            ]
        }

        function test_openChoosesTheLastExportFolder(data) {
            // The folder the dialog is given as its choice when it opens (a native dialog shows
            // it chosen; Qt's own dialog chooses in its list once it has read it).
            const handedOver = []
            const exportDialog = dialog("folderDialog")
            function recordChoice() {
                if (exportDialog.visible)
                    handedOver.push(exportDialog.startFolder)
            }
            exportDialog.visibleChanged.connect(recordChoice)
            for (let i = 0; i < data.folders.length; ++i) {
                const folder = data.folders[i]
                select([4])
                const folderDialog = openExportFolderDialog(folder)
                compare(handedOver, data.folders.slice(0, i + 1))
                compare(folderDialog.currentFolder.toString(), data.above[i])
                tryVerify(function () { return shownChoice() === folder }, 5000, folder + " shown chosen")
                compare(folderDialog.selectedFolder.toString(), folder)
                clickButton(app.contentItem, "Open")
                tryVerify(function () { return !folderDialog || !folderDialog.visible })
                compare(dokManager.calls(), [{ name: "getVentilationNumberSelected", arguments: [] },
                                             { name: "exportVentilation", arguments: [folder] },
                                             { name: "resetSelectedVentilations", arguments: [] }])
                answer("messageDialogConfirmExtraction", "OK")
                dokManager.clearCalls()
            }
            exportDialog.visibleChanged.disconnect(recordChoice)
        }

        // A last export folder that is gone: nothing is shown chosen and Open waits for a choice.
        function test_lastExportFolderGone() {
            select([4])
            const folderDialog = openExportFolderDialog("file:///usr/no-such-folder-here")
            compare(folderDialog.currentFolder.toString(), "file:///usr")
            let open = null
            tryVerify(function () {
                open = visibleButton(app.contentItem, "Open")
                return open !== null && folderList() && folderList().count > 0
                        && folderList().currentIndex === -1 && !open.enabled
            }, 5000, "nothing chosen, Open disabled")
            compare(shownChoice(), "")
            folderDialog.reject()
            tryVerify(function () { return !folderDialog || !folderDialog.visible })
            compare(dokManager.calls(), [])
        }

        function test_exportFolderCancelled() {
            select([4])
            const folderDialog = openExportFolderDialog("")
            folderDialog.reject()
            tryVerify(function () { return !folderDialog.visible })
            compare(openDialogs(), [])
            compare(dokManager.calls(), [])
            compare(dokManager.selectedIds(), [4])
            compare(uncheckAllSpy.count, 0)
        }

        function test_exportSavedNothing_data() {
            return [
                { tag: "selection emptied while choosing", exportResult: true, empty: true,
                  notice: "messageDialogExportNoVentilationSelected", calls: ["getVentilationNumberSelected"],
                  kept: [] },
                { tag: "export failed", exportResult: false, empty: false,
                  notice: "messageDialogExportFailed",
                  calls: ["getVentilationNumberSelected", "exportVentilation"], kept: [2, 3] },
            ]
        }

        function test_exportSavedNothing(data) {
            select([2, 3])
            const folderDialog = openExportFolderDialog("file:///tmp")
            dokManager.setReturnValue("exportVentilation", data.exportResult)
            if (data.empty) {
                dokManager.resetSelectedVentilations()
                dokManager.clearCalls()
            }
            acceptFolder(folderDialog, "file:///tmp")
            const notice = dialog(data.notice)
            tryVerify(function () { return notice.visible })
            compare(openDialogs(), [data.notice])
            compare(dokManager.callNames(), data.calls)
            compare(dokManager.selectedIds(), data.kept)
            compare(uncheckAllSpy.count, 0)
            answer(data.notice, "OK")
            compare(openDialogs(), [])
        }

        function test_deleteWithoutSelection() {
            app.sendVentilationNumberToRemove()
            const notice = dialog("messageDialogDeleteNoVentilationSelected")
            tryVerify(function () { return notice.visible })
            compare(openDialogs(), ["messageDialogDeleteNoVentilationSelected"])
            compare(notice.title, "No ventilation selected")
            compare(notice.text, "Please select at least one ventilation to delete")
            answer("messageDialogDeleteNoVentilationSelected", "OK")
            compare(dokManager.callNames(), ["getVentilationNumberSelected"])
            compare(uncheckAllSpy.count, 0)
        }

        function test_deleteConfirmation_data() {
            return [
                // The delete's refresh rebuilds the list twice (new date and device entries), each
                // rebuild resetting the selection; then the window resets it.
                { tag: "OK", button: "OK",
                  calls: ["getVentilationNumberSelected", "deleteVentilation", "resetSelectedVentilations",
                          "resetSelectedVentilations", "resetSelectedVentilations"],
                  uncheckAll: 1, left: [] },
                { tag: "Cancel", button: "Cancel", calls: [], uncheckAll: 0, left: [5, 6, 8] },
            ]
        }

        function test_deleteConfirmation(data) {
            select([5, 6])
            app.sendVentilationNumberToRemove()
            const confirmation = dialog("messageDialogConfirmDelete")
            tryVerify(function () { return confirmation.visible })
            compare(openDialogs(), ["messageDialogConfirmDelete"])
            compare(confirmation.title, "Ventilation deletion")
            compare(confirmation.text, "Are you sure you want to delete these 2 ventilations ?")
            // The count is the one read when Delete was pressed.
            select([8])
            compare(confirmation.text, "Are you sure you want to delete these 2 ventilations ?")
            answer("messageDialogConfirmDelete", data.button)
            compare(dokManager.callNames(), data.calls)
            compare(uncheckAllSpy.count, data.uncheckAll)
            compare(dokManager.selectedIds(), data.left)
            compare(openDialogs(), [])
        }

        function test_deleteAfterSelectionEmptied() {
            select([5])
            app.sendVentilationNumberToRemove()
            tryVerify(function () { return dialog("messageDialogConfirmDelete").visible })
            dokManager.resetSelectedVentilations()
            dokManager.clearCalls()
            answer("messageDialogConfirmDelete", "OK")
            tryVerify(function () { return dialog("messageDialogDeleteNoVentilationSelected").visible })
            compare(dokManager.callNames(), ["getVentilationNumberSelected"])
            compare(uncheckAllSpy.count, 0)
        }
    }
}
