import QtQuick
import QtQuick.Controls
import QtTest

// The main window against the stand-ins: what a download ends in, its result or its failure,
// one outcome on screen at a time.
Item {
    id: root

    MainWindowTestCase {
        id: testCase
        name: "DownloadOutcomes"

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

        // One download outcome on screen at a time, the latest: a failure replaces a result still
        // open, and a result a failure.
        function test_oneDownloadOutcomeAtATime_data() {
            const unplug = ".<br><b>You can now unplug the device.</b>"
            const progress = () => dialog("erasingVentilationsDialog")
            const outcomes = {
                "result": { shown: "Ventilations extracted successfully: Number of ventilations extracted : 3" + unplug,
                            dialog: "messageDialog",
                            arrive: function () {
                                dokManager.erasingVentilations(3)
                                tryVerify(function () { return progress().opened })
                                talvik.ventilationsExtractedEnd()
                            } },
                "nothing": { shown: "No ventilation extracted: No ventilation is available on the device" + unplug,
                             dialog: "messageDialog",
                             arrive: function () { dokManager.noVentilationToExtract() } },
                "failed download": { shown: "Last operation failed: Last operation failed, please retry",
                                     dialog: "messageDialogLastOperationFailed",
                                     arrive: function () {
                                         dokManager.erasingVentilations(2)
                                         tryVerify(function () { return progress().opened })
                                         talvik.talvikCommunicationFailed()
                                     } },
                "communication failure": { shown: "Last operation failed: Last operation failed, please retry",
                                           dialog: "messageDialogLastOperationFailed",
                                           arrive: function () { talvik.talvikCommunicationFailed() } },
                "store failure": { shown: "Last operation failed: Last operation failed, please retry",
                                   dialog: "messageDialogLastOperationFailed",
                                   arrive: function () { dokManager.storingFailed() } },
            }
            const pairs = [
                ["result", "failed download"], ["result", "communication failure"], ["result", "store failure"],
                ["nothing", "store failure"], ["failed download", "result"], ["communication failure", "result"],
                ["store failure", "result"], ["store failure", "nothing"], ["store failure", "failed download"],
            ]
            return pairs.map(pair => ({ tag: pair[0] + " then " + pair[1], first: outcomes[pair[0]],
                                        then: outcomes[pair[1]] }))
        }

        function test_oneDownloadOutcomeAtATime(data) {
            data.first.arrive()
            tryVerify(function () { return JSON.stringify(shownMessages()) === JSON.stringify([data.first.shown]) },
                      5000, "shown first: " + data.first.shown)
            data.then.arrive()
            tryVerify(function () { return JSON.stringify(shownMessages()) === JSON.stringify([data.then.shown]) },
                      5000, "shown then: " + data.then.shown)
            waitForOpenDialogs([data.then.dialog])
            answer(data.then.dialog, "OK")
            tryVerify(function () { return shownMessages().length === 0 }, 5000, "nothing left beneath")
            compare(openDialogs(), [])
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
        // failure, as it replaces any failure still open.
        function test_lateEraseConfirmation_data() {
            return [
                { tag: "download failed", failDuringDownload: true, open: ["messageDialog"] },
                // The latest outcome alone is shown.
                { tag: "another operation failed", failDuringDownload: false, open: ["messageDialog"] },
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
    }
}
