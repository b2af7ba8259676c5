import QtQuick
import QtQuick.Controls
import QtTest

// The main window against the stand-ins: what each dialog blocks of the window, and the keys
// that answer it.
Item {
    id: root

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

    MainWindowTestCase {
        id: testCase
        name: "DialogModalityAndKeys"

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
    }
}
