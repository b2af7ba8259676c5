import QtQuick
import QtQuick.Controls
import QtTest
import content

// The main window against the stand-ins: which dialog each signal opens, what each button calls.
Item {
    id: root

    Component {
        id: appComponent
        App {}
    }

    // An item laid over a corner of the window: a click on it shows the window is still usable.
    Component {
        id: cornerProbe
        MouseArea {
            width: 40
            height: 40
            z: 100
        }
    }

    // A popup that Escape closes: shows that the Escape reached the window.
    Component {
        id: escapeWitness
        Popup {
            width: 20
            height: 20
            focus: true
        }
    }

    SignalSpy {
        id: uncheckAllSpy
        signalName: "uncheckAll"
    }

    DialogTestCase {
        id: testCase
        name: "MainWindow"
        when: windowShown

        property var app: null

        readonly property var dialogNames: [
            "messageDialog", "messageDialogConfirmDelete", "messageDialogConfirmExtraction",
            "messageDialogExportNoVentilationSelected", "messageDialogDeleteNoVentilationSelected",
            "messageDialogLastOperationFailed", "messageDialogExportFailed", "messageDialogDatabaseUnreadable",
            "messageDialogFavoriteRefused", "messageDialogDeletionRefused", "messageDialogAskUserDowngrade",
            "messageDialogUpdateSuccess", "messageDialogUpdateFailed", "badFirmwareFolder",
            "folderDialog", "folderDialogUpdate", "erasingVentilationsDialog", "updateDialog",
            "messageDialogEnablingDiagnosticModeSent", "messageDialogDisablingDiagnosticModeSent",
            "diagnosticDialog"
        ]

        function init() {
            failOnWarning(/.?/)
            app = createTemporaryObject(appComponent, root)
            verify(app)
            verify(testEnvironment.waitForExposed(app), "the main window is exposed")
            uncheckAllSpy.target = app
            uncheckAllSpy.clear()
            talvik.clearCalls()
            dokManager.clearCalls()
            dokManager.resetReturnValues()
            dokManager.resetSelectedVentilations()
            dokManager.clearCalls()
            testEnvironment.clearOpenedUrls()
            testEnvironment.clearLog()
        }

        // Escape in the dialog, after checking it closes a popup that allows it.
        function pressEscape(dialog) {
            const witness = createTemporaryObject(escapeWitness, app.contentItem)
            witness.open()
            tryVerify(function () { return witness.opened })
            testEnvironment.keyClick(app, Qt.Key_Escape)
            tryVerify(function () { return !witness.visible }, 5000, "Escape reaches the window")
            dialog.forceActiveFocus()
            verify(dialog.activeFocus)
            testEnvironment.keyClick(app, Qt.Key_Escape)
        }

        // A folder dialog exists while it is open: the window holds the one of the moment.
        function existingDialog(name) {
            return app[name] !== undefined ? app[name] : findChild(app, name)
        }

        function dialog(name) {
            const found = existingDialog(name)
            verify(found, name)
            return found
        }

        function openDialogs() {
            return dialogNames.filter(function (name) {
                const found = existingDialog(name)
                return found !== null && found.visible
            })
        }

        // Popups stay visible until their closing transition has run.
        function waitForOpenDialogs(expected) {
            tryVerify(function () { return JSON.stringify(openDialogs()) === JSON.stringify(expected) }, 5000,
                      "open: " + JSON.stringify(expected))
            compare(openDialogs(), expected)
        }

        function select(ids) {
            for (const id of ids)
                dokManager.addVentilationId(id)
            dokManager.clearCalls()
        }

        // Clicks a button of the dialog of that name and waits until it has closed.
        function answer(name, buttonText) {
            clickButton(app.contentItem, buttonText)
            tryVerify(function () { return !dialog(name).visible }, 5000, name + " closes")
        }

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

        function test_downloadResultShowsTheLatestCount() {
            const unplug = ".<br><b>You can now unplug the device.</b>"
            const progress = dialog("erasingVentilationsDialog")
            const result = dialog("messageDialog")
            dokManager.erasingVentilations(3)
            tryVerify(function () { return progress.opened })
            verify(progress.modal)
            talvik.ventilationsExtractedEnd()
            tryVerify(function () { return result.visible && !progress.visible })
            compare(result.title, "Ventilations extracted successfully")
            compare(result.text, "Number of ventilations extracted : 3" + unplug)
            answer("messageDialog", "OK")

            dokManager.erasingVentilations(5)
            dokManager.erasingVentilations(12)
            talvik.ventilationsExtractedEnd()
            tryVerify(function () { return result.visible && !progress.visible })
            compare(result.text, "Number of ventilations extracted : 12" + unplug)
            answer("messageDialog", "OK")

            // A confirmation with no download of its own repeats the latest count.
            talvik.ventilationsExtractedEnd()
            tryVerify(function () { return result.visible })
            compare(result.text, "Number of ventilations extracted : 12" + unplug)
            answer("messageDialog", "OK")

            // An empty download opens the result at once, without the progress dialog.
            dokManager.noVentilationToExtract()
            tryVerify(function () { return result.visible })
            compare(openDialogs(), ["messageDialog"])
            compare(result.title, "No ventilation extracted")
            answer("messageDialog", "OK")
            compare(testEnvironment.logLines, ["onErasingVentilations 3", "onErasingVentilations 5",
                                               "onErasingVentilations 12", "onNoVentilationToExtract"])
            compare(talvik.calls(), [])
            compare(dokManager.calls(), [])
        }

        // The drawn popup of the toolkit's dialog with that title, while it is shown.
        function shownPopup(title) {
            const popups = app.contentItem.Overlay.overlay.children
            for (let i = 0; i < popups.length; ++i) {
                if (popups[i].visible && popups[i].header && popups[i].header.text === title)
                    return popups[i]
            }
            return null
        }

        // What the toolkit's message popups show at the moment, as "title: texts".
        function shownMessages() {
            const popups = app.contentItem.Overlay.overlay.children
            let shown = []
            for (let i = 0; i < popups.length; ++i) {
                const popup = popups[i]
                if (popup.visible && popup.header && popup.header.text !== undefined && popup.contentItem)
                    shown.push(popup.header.text + ": " + textsIn(popup.contentItem).join(" | "))
            }
            return shown
        }

        // A result arriving while the previous one is still open: the screen shows the new one.
        function test_latestResultReplacesAnOpenOne_data() {
            const unplug = ".<br><b>You can now unplug the device.</b>"
            const nothing = "No ventilation extracted: No ventilation is available on the device" + unplug
            return [
                { tag: "a count after a count", first: 37, then: 5,
                  shown: "Ventilations extracted successfully: Number of ventilations extracted : 5" + unplug },
                { tag: "nothing after a count", first: 37, then: 0, shown: nothing },
                { tag: "a count after nothing", first: 0, then: 12,
                  shown: "Ventilations extracted successfully: Number of ventilations extracted : 12" + unplug },
            ]
        }

        function test_latestResultReplacesAnOpenOne(data) {
            const progress = dialog("erasingVentilationsDialog")
            const download = function (count) {
                if (count === 0) {
                    dokManager.noVentilationToExtract()
                    return
                }
                dokManager.erasingVentilations(count)
                tryVerify(function () { return progress.opened })
                talvik.ventilationsExtractedEnd()
            }
            download(data.first)
            tryVerify(function () { return shownMessages().length === 1 && dialog("messageDialog").visible })
            download(data.then)
            tryVerify(function () { return JSON.stringify(shownMessages()) === JSON.stringify([data.shown]) }, 5000,
                      "shown: " + data.shown)
            compare(shownMessages(), [data.shown])
            compare(openDialogs(), ["messageDialog"])
            answer("messageDialog", "OK")
            tryVerify(function () { return shownMessages().length === 0 }, 5000, "the result closes")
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

        function test_communicationFailureEndsTheDownload_data() {
            return [
                { tag: "progress shown", waitUntilOpened: true },
                { tag: "progress still opening", waitUntilOpened: false },
            ]
        }

        function test_communicationFailureEndsTheDownload(data) {
            const progress = dialog("erasingVentilationsDialog")
            dokManager.erasingVentilations(2)
            if (data.waitUntilOpened)
                tryVerify(function () { return progress.opened })
            talvik.talvikCommunicationFailed()
            tryVerify(function () { return !progress.visible })
            compare(openDialogs(), ["messageDialogLastOperationFailed"])
            answer("messageDialogLastOperationFailed", "OK")
            compare(openDialogs(), [])
        }

        // The erase confirmed after the download was reported failed: the result replaces the
        // failure; a failure of something else stays.
        function test_lateEraseConfirmation_data() {
            return [
                { tag: "download failed", failDuringDownload: true, open: ["messageDialog"] },
                { tag: "another operation failed", failDuringDownload: false,
                  open: ["messageDialog", "messageDialogLastOperationFailed"] },
            ]
        }

        function test_lateEraseConfirmation(data) {
            const progress = dialog("erasingVentilationsDialog")
            const failure = dialog("messageDialogLastOperationFailed")
            const result = dialog("messageDialog")
            if (!data.failDuringDownload) {
                talvik.talvikCommunicationFailed()
                tryVerify(function () { return failure.visible })
            }
            dokManager.erasingVentilations(2)
            tryVerify(function () { return progress.opened })
            if (data.failDuringDownload) {
                talvik.talvikCommunicationFailed()
                tryVerify(function () { return failure.visible && !progress.visible })
            }
            talvik.ventilationsExtractedEnd()
            tryVerify(function () { return result.visible })
            compare(result.title, "Ventilations extracted successfully")
            waitForOpenDialogs(data.open)
            answer("messageDialog", "OK")
            compare(openDialogs(), data.open.slice(1))
        }

        // A list refresh empties the selection: the questions about it close, and the download
        // result that caused it leaves nothing stale beneath.
        function test_refreshClosesTheSelectionQuestions_data() {
            return [
                { tag: "delete confirmation", dialog: "messageDialogConfirmDelete",
                  ask: function () { app.sendVentilationNumberToRemove() } },
                { tag: "export folder", dialog: "folderDialog",
                  ask: function () { app.sendAskToExportVentilation() } },
            ]
        }

        function test_refreshClosesTheSelectionQuestions(data) {
            select([3, 7])
            data.ask()
            const question = dialog(data.dialog)
            tryVerify(function () { return question.visible })
            dokManager.clearCalls()
            // An auto-extract ends: the controller stores, refreshes, and the device confirms.
            dokManager.erasingVentilations(4)
            dokManager.updateReinitFilters()
            dokManager.cleanVentilationsDisplay()
            dokManager.resetSelectedVentilations()
            talvik.ventilationsExtractedEnd()
            const result = dialog("messageDialog")
            tryVerify(function () { return result.visible })
            waitForOpenDialogs(["messageDialog"])
            answer("messageDialog", "OK")
            compare(openDialogs(), [])
            verify(dokManager.callNames().indexOf("deleteVentilation") === -1)
            verify(dokManager.callNames().indexOf("exportVentilation") === -1)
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

        function test_progressDialogsIgnoreEscapeAndOutsideClicks_data() {
            return [
                { tag: "download", dialog: "erasingVentilationsDialog",
                  open: function () { dokManager.erasingVentilations(4) } },
                { tag: "update", dialog: "updateDialog", open: function () { talvik.startUpdate() } },
            ]
        }

        function test_progressDialogsIgnoreEscapeAndOutsideClicks(data) {
            const progress = dialog(data.dialog)
            data.open()
            tryVerify(function () { return progress.opened })
            pressEscape(progress)
            mouseClick(app.contentItem, 5, 5)
            verify(progress.visible)
            compare(openDialogs(), [data.dialog])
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

        function acceptFolder(folderDialog, url) {
            folderDialog.selectedFolder = url
            folderDialog.accept()
            tryVerify(function () { return !folderDialog.visible })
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

        // The toolkit's list of folders inside the open folder dialog, and the folder it shows
        // as chosen.
        function folderList() {
            return findChild(app.contentItem.Overlay.overlay, "folderDialogListView")
        }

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

        function test_showDiagnosticDialog() {
            app.showDiagnosticDialog()
            const diagnostic = dialog("diagnosticDialog")
            tryVerify(function () { return diagnostic.opened })
            compare(openDialogs(), ["diagnosticDialog"])
            compare(diagnostic.title, "Velmora Mode")
        }

        // Not modal: the window stays usable, and only the dialog's own button closes it.
        function test_modeUpdatedDialogsAreNotModal_data() {
            return [
                { tag: "diagnostic", dialog: "messageDialogEnablingDiagnosticModeSent",
                  emit: function () { talvik.enablingDiagnosticModeSent() } },
                { tag: "monitored", dialog: "messageDialogDisablingDiagnosticModeSent",
                  emit: function () { talvik.disablingDiagnosticModeSent() } },
            ]
        }

        function test_modeUpdatedDialogsAreNotModal(data) {
            const probe = createTemporaryObject(cornerProbe, app.contentItem)
            const clicks = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"clicked\" }", testCase)
            clicks.target = probe
            const shown = dialog(data.dialog)
            data.emit()
            tryVerify(function () { return shown.opened })
            verify(!shown.modal)
            pressEscape(shown)
            mouseClick(probe)
            compare(clicks.count, 1)
            verify(shown.visible)
            clickButton(shown.contentItem, "Ok")
            tryVerify(function () { return !shown.visible })
            compare(openDialogs(), [])
            compare(talvik.calls(), [])
            compare(dokManager.calls(), [])
        }

        // A message or folder dialog is modal: a click beside it neither closes it nor reaches the
        // window, and only its buttons close it.
        function test_messageDialogsAreModal_data() {
            return [
                { tag: "result", dialog: "messageDialog", button: "OK" },
                { tag: "delete confirmation", dialog: "messageDialogConfirmDelete", button: "Cancel" },
                { tag: "export confirmation", dialog: "messageDialogConfirmExtraction", button: "OK" },
                { tag: "nothing to export", dialog: "messageDialogExportNoVentilationSelected", button: "OK" },
                { tag: "nothing to delete", dialog: "messageDialogDeleteNoVentilationSelected", button: "OK" },
                { tag: "failure", dialog: "messageDialogLastOperationFailed", button: "OK" },
                { tag: "downgrade question", dialog: "messageDialogAskUserDowngrade", button: "No" },
                { tag: "update ok", dialog: "messageDialogUpdateSuccess", button: "OK" },
                { tag: "update failed", dialog: "messageDialogUpdateFailed", button: "OK" },
                { tag: "bad firmware folder", dialog: "badFirmwareFolder", button: "OK" },
                { tag: "export folder", dialog: "folderDialog", button: "Cancel" },
                { tag: "firmware folder", dialog: "folderDialogUpdate", button: "Cancel" },
            ]
        }

        function test_messageDialogsAreModal(data) {
            const probe = createTemporaryObject(cornerProbe, app.contentItem)
            const clicks = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"clicked\" }", testCase)
            clicks.target = probe
            const shown = dialog(data.dialog)
            shown.open()
            let button = null
            tryVerify(function () {
                button = visibleButton(app.contentItem, data.button)
                return button !== null
            })
            waitUntilShown(button)
            tryVerify(function () { return laidOut(button) }, 5000, "the buttons are laid out")
            // A folder dialog's buttons take clicks once its list has been laid out too.
            verify(testEnvironment.waitForPolished(app.contentItem), "the window is laid out")
            mouseClick(probe)
            // Still open: its own button answers it.
            answer(data.dialog, data.button)
            compare(clicks.count, 0)
            compare(openDialogs(), [])
            // The window takes input again.
            mouseClick(probe)
            compare(clicks.count, 1)
        }

        // Waits until the toolkit's popup of the dialog is shown and has the keyboard focus.
        function waitForKeyboardIn(shown) {
            tryVerify(function () {
                const popup = shownPopup(shown.title)
                for (let item = app.activeFocusItem; popup && item; item = item.parent) {
                    if (item === popup)
                        return true
                }
                return false
            }, 5000, shown.objectName + " takes the keys")
        }

        // Escape presses a message dialog's Cancel or No, Return and Enter its Ok or Yes, or the
        // button Tab has moved to: that button's handler runs, once, and the dialog closes.
        function test_keysAnswerMessageDialogs_data() {
            const askDelete = function () { select([5]); app.sendVentilationNumberToRemove() }
            const confirmExport = function () {
                dialog("messageDialogConfirmExtraction").pathVentilations = "file:///tmp/saved"
                dialog("messageDialogConfirmExtraction").open()
            }
            const askDowngrade = function () { dokManager.olderVersion("1.3.0", "file:///tmp/firmware") }
            return [
                { tag: "delete, Return", open: askDelete, dialog: "messageDialogConfirmDelete", keys: [Qt.Key_Return],
                  deleted: 1, kept: [] },
                { tag: "delete, Enter", open: askDelete, dialog: "messageDialogConfirmDelete", keys: [Qt.Key_Enter],
                  deleted: 1, kept: [] },
                { tag: "delete, Return twice", open: askDelete, dialog: "messageDialogConfirmDelete",
                  keys: [Qt.Key_Return, Qt.Key_Return], deleted: 1, kept: [] },
                { tag: "delete, Escape", open: askDelete, dialog: "messageDialogConfirmDelete", keys: [Qt.Key_Escape],
                  deleted: 0, kept: [5] },
                { tag: "delete, Tab to Cancel, Return", open: askDelete, dialog: "messageDialogConfirmDelete",
                  tabTo: "Cancel", keys: [Qt.Key_Return], deleted: 0, kept: [5] },
                { tag: "export, Return", open: confirmExport, dialog: "messageDialogConfirmExtraction",
                  keys: [Qt.Key_Return], opened: [] },
                { tag: "export, Escape", open: confirmExport, dialog: "messageDialogConfirmExtraction",
                  keys: [Qt.Key_Escape], opened: [] },
                { tag: "export, Tab to Open, Return", open: confirmExport, dialog: "messageDialogConfirmExtraction",
                  tabTo: "Open", keys: [Qt.Key_Return], opened: ["file:///tmp/saved"] },
                { tag: "downgrade, Return", open: askDowngrade, dialog: "messageDialogAskUserDowngrade",
                  keys: [Qt.Key_Return], updates: [["file:///tmp/firmware", true]] },
                { tag: "downgrade, Escape", open: askDowngrade, dialog: "messageDialogAskUserDowngrade",
                  keys: [Qt.Key_Escape], updates: [] },
            ]
        }

        function test_keysAnswerMessageDialogs(data) {
            data.open()
            waitForKeyboardIn(dialog(data.dialog))
            dokManager.clearCalls()
            if (data.tabTo !== undefined) {
                const reached = []
                for (let i = 0; i < 3 && reached.indexOf(data.tabTo) < 0; ++i) {
                    testEnvironment.keyClick(app, Qt.Key_Tab)
                    reached.push(app.activeFocusItem ? app.activeFocusItem.text : "")
                }
                compare(reached[reached.length - 1], data.tabTo, "Tab reaches " + data.tabTo + ": " + reached)
            }
            for (const key of data.keys)
                testEnvironment.keyClick(app, key)
            tryVerify(function () { return !dialog(data.dialog).visible }, 5000, data.dialog + " closes")
            if (data.deleted !== undefined) {
                compare(dokManager.callNames().filter(name => name === "deleteVentilation").length, data.deleted)
                compare(uncheckAllSpy.count, data.deleted)
                compare(dokManager.selectedIds(), data.kept)
            }
            if (data.opened !== undefined)
                compare(testEnvironment.openedUrls, data.opened)
            if (data.updates !== undefined) {
                compare(dokManager.calls().filter(call => call.name === "updateFirmware").map(call => call.arguments),
                        data.updates)
            }
            waitForOpenDialogs([])
        }

        // Every message dialog of the window, whatever its buttons: Escape presses its Cancel or No,
        // or its only button; Return its Ok or Yes, or its only button.
        function test_everyMessageDialogAnswersTheKeys() {
            const dialogs = []
            for (let i = 0; i < app.data.length; ++i) {
                if (app.data[i].buttons !== undefined && app.data[i].informativeText !== undefined)
                    dialogs.push(app.data[i])
            }
            verify(dialogs.length >= 10, dialogs.length + " message dialogs")
            const pressed = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"buttonClicked\" }",
                                                     testCase)
            for (const shown of dialogs) {
                const has = button => (shown.buttons & button) !== 0
                const only = [Dialog.Ok, Dialog.Cancel, Dialog.Yes, Dialog.No, Dialog.Open].filter(has)
                const onEscape = only.length === 1 ? only[0] : [Dialog.Cancel, Dialog.No, Dialog.Ok].find(has)
                const onEnter = only.length === 1 ? only[0] : [Dialog.Ok, Dialog.Yes].find(has)
                for (const [key, expected] of [[Qt.Key_Escape, onEscape], [Qt.Key_Return, onEnter]]) {
                    pressed.target = shown
                    pressed.clear()
                    shown.open()
                    waitForKeyboardIn(shown)
                    testEnvironment.keyClick(app, key)
                    tryCompare(pressed, "count", 1, 5000, shown.objectName + " answers " + key)
                    compare(pressed.signalArguments[0][0], expected, shown.objectName + " answers " + key)
                    tryVerify(function () { return !shown.visible }, 5000, shown.objectName + " closes")
                    // What its handler opened is closed again.
                    for (const name of openDialogs())
                        dialog(name).close()
                    waitForOpenDialogs([])
                }
            }
        }

        function test_windowSizeAndLog() {
            compare(app.title, "Velmora Quorix")
            compare(app.width, 1280)
            compare(app.height, 800)
            compare(app.minimumWidth, 1280)
            compare(app.minimumHeight, 800)
            compare(app.appWindow, app)
            verify(app.visible)
            const screen = findChild(app, "mainScreen")
            verify(screen)
            app.width = 1400
            tryCompare(testEnvironment, "logLines", ["800 and 1400"])
            app.height = 900
            tryCompare(testEnvironment, "logLines", ["800 and 1400", "900 and 1400"])
            // The screen layout fills the window.
            tryCompare(screen, "width", 1400)
            tryCompare(screen, "height", 900)
        }

        function test_controllerFollowsTheWindow() {
            // The screens inside make calls of their own; the window's are init and close.
            function windowCalls() {
                return dokManager.callNames().filter(name => name === "init" || name === "close")
            }
            const another = createTemporaryObject(appComponent, root)
            compare(windowCalls(), ["init"])
            compare(testEnvironment.logLines.filter(line => line.indexOf(" and ") > 0),
                    ["800 and 1280", "800 and 1280"])
            another.close()
            compare(windowCalls(), ["init", "close"])
        }
    }
}
