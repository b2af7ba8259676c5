import QtQuick
import QtQuick.Controls
import QtTest
import content

// A TestCase on a main window of its own for each test, against the stand-ins: the window, the
// stand-ins reset, the window's uncheckAll() counted, and the dialogs of the window by name.
DialogTestCase {
    when: windowShown

    readonly property Component appComponent: Component {
        App {}
    }
    readonly property SignalSpy uncheckAllSpy: SignalSpy {
        signalName: "uncheckAll"
    }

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
        app = createTemporaryObject(appComponent, parent)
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

    // The drawn popup of the toolkit's dialog with that title, while it is shown.
    function shownPopup(title) {
        const popups = app.contentItem.Overlay.overlay.children
        for (let i = 0; i < popups.length; ++i) {
            if (popups[i].visible && popups[i].header && popups[i].header.text === title)
                return popups[i]
        }
        return null
    }

    function acceptFolder(folderDialog, url) {
        folderDialog.selectedFolder = url
        folderDialog.accept()
        tryVerify(function () { return !folderDialog.visible })
    }

    // The toolkit's list of folders inside the open folder dialog.
    function folderList() {
        return findChild(app.contentItem.Overlay.overlay, "folderDialogListView")
    }
}
