import QtQuick
import QtTest

// The main window against the stand-ins: a firmware update from its folder to its result, the
// downgrade question, and the device-mode dialog and its instructions.
Item {
    id: root

    MainWindowTestCase {
        id: testCase
        name: "FirmwareUpdateAndMode"

        function test_firmwareFolder() {
            app.showUpdateDialog()
            const folderDialog = dialog("folderDialogUpdate")
            tryVerify(function () { return folderDialog.visible })
            compare(openDialogs(), ["folderDialogUpdate"])
            compare(folderDialog.title, "Select the firmware folder")
            folderDialog.reject()
            tryVerify(function () { return !folderDialog.visible })
            compare(dokManager.calls(), [])

            app.showUpdateDialog()
            const again = dialog("folderDialogUpdate")
            tryVerify(function () { return again.visible })
            acceptFolder(again, "file:///tmp")
            compare(testEnvironment.logLines, ["selectedFolder: file:///tmp"])
            compare(dokManager.calls(), [{ name: "updateFirmware", arguments: ["file:///tmp", false] }])
            compare(openDialogs(), [])
        }

        function test_downgradeQuestion() {
            dokManager.olderVersion("1.3.0", "file:///tmp/first")
            answer("messageDialogAskUserDowngrade", "No")
            compare(dokManager.calls(), [])

            dokManager.olderVersion("1.2.0", "file:///tmp/second")
            compare(dialog("messageDialogAskUserDowngrade").text, "Are you sure you want to downgrade to 1.2.0 ?")
            answer("messageDialogAskUserDowngrade", "Yes")
            compare(dokManager.calls(), [{ name: "updateFirmware", arguments: ["file:///tmp/second", true] }])
            compare(openDialogs(), [])
        }

        function test_updateProgress() {
            const progress = dialog("updateDialog")
            const text = findChild(progress.contentItem, "updateProgressText")
            const fill = findChild(progress.contentItem, "updateProgressFill")
            talvik.startUpdate()
            tryVerify(function () { return progress.opened })
            verify(progress.modal)
            compare(text.text, "0 %")
            compare(fill.width, 0)
            talvik.updateProgress(37)
            compare(text.text, "37 %")
            compare(fill.width, 111)
            // The bar stays where it is while the percentage widens; the fill is drawn inside
            // the 1-px border.
            const frame = findChild(progress.contentItem, "updateDialogProgressBar").parent
            // The row places its items before the next frame.
            frame.parent.forceLayout()
            const frameAt37 = frame.mapToItem(progress.contentItem, 0, 0)
            talvik.updateProgress(100)
            compare(text.text, "100 %")
            compare(fill.width, 300)
            frame.parent.forceLayout()
            compare(frame.mapToItem(progress.contentItem, 0, 0), frameAt37)
            const drawn = fill.parent
            verify(drawn.clip)
            const drawnBox = drawn.mapToItem(frame, 0, 0)
            verify(drawnBox.x >= 1 && drawnBox.y >= 1, "drawn from " + drawnBox.x + ", " + drawnBox.y)
            verify(drawnBox.x + drawn.width <= frame.width - 1 && drawnBox.y + drawn.height <= frame.height - 1)
            talvik.updateFailed()
            tryVerify(function () { return !progress.visible })
            compare(openDialogs(), ["messageDialogUpdateFailed"])
            answer("messageDialogUpdateFailed", "OK")

            // A new update starts from 0 again.
            talvik.startUpdate()
            tryVerify(function () { return progress.opened })
            compare(text.text, "0 %")
            compare(fill.width, 0)
            talvik.updateProgress(64)
            talvik.updateSuccesful()
            tryVerify(function () { return !progress.visible })
            compare(openDialogs(), ["messageDialogUpdateSuccess"])
            answer("messageDialogUpdateSuccess", "OK")
            compare(talvik.calls(), [])
            compare(dokManager.calls(), [])
        }

        function test_showDiagnosticDialog() {
            app.showDiagnosticDialog()
            const diagnostic = dialog("diagnosticDialog")
            tryVerify(function () { return diagnostic.opened })
            compare(openDialogs(), ["diagnosticDialog"])
            compare(diagnostic.title, "Velmora Mode")
        }

        // At most one set of mode instructions is open, the latest; choosing a mode again closes it.
        function test_oneModeInstructionAtATime_data() {
            return [
                { tag: "diagnostic then monitored",
                  first: function () { talvik.enablingDiagnosticModeSent() },
                  then: function () { talvik.disablingDiagnosticModeSent() },
                  open: ["messageDialogDisablingDiagnosticModeSent"] },
                { tag: "monitored then diagnostic",
                  first: function () { talvik.disablingDiagnosticModeSent() },
                  then: function () { talvik.enablingDiagnosticModeSent() },
                  open: ["messageDialogEnablingDiagnosticModeSent"] },
                { tag: "diagnostic then the mode dialog again",
                  first: function () { talvik.enablingDiagnosticModeSent() },
                  then: function () { app.showDiagnosticDialog() },
                  open: ["diagnosticDialog"] },
                { tag: "monitored then the mode dialog again",
                  first: function () { talvik.disablingDiagnosticModeSent() },
                  then: function () { app.showDiagnosticDialog() },
                  open: ["diagnosticDialog"] },
            ]
        }

        function test_oneModeInstructionAtATime(data) {
            data.first()
            tryVerify(function () { return openDialogs().length === 1 })
            data.then()
            const latest = dialog(data.open[0])
            tryVerify(function () { return latest.opened })
            waitForOpenDialogs(data.open)
        }
    }
}
