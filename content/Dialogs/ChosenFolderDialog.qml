import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Dialogs.quickimpl as ToolkitDialogs
import Qt.labs.folderlistmodel

// A folder dialog that opens again at each use, with a folder of the caller's shown chosen.
//
// Where the platform has no folder dialog of its own, Qt draws one (its "non-native" dialog),
// which this file adjusts while it is shown: it opens in the folder asked for, not in the one of
// its first opening; the start folder is chosen in its list, so that Open alone chooses it; and
// folder names are drawn as they are, not as markup. A native dialog takes the current and the
// chosen folder as they are set before it opens. Qt 6.4's faults worked around: the README's known
// limits say how to see that Qt no longer needs each.
FolderDialog {
    id: folderDialog

    // The folder shown chosen at this opening; "" for none.
    property string startFolder: ""
    // Qt's own dialog while it is shown, null otherwise.
    property ToolkitDialogs.FolderDialogImpl drawnDialog: null
    property ListView drawnList: null
    property bool drawnListWatched: false

    // Opens at the folder above the start folder, the start folder chosen; with no start folder,
    // where the dialog was left.
    function openAt(folder) {
        startFolder = folder
        const above = folderAbove(folder)
        if (above !== "") {
            currentFolder = above
            selectedFolder = folder
        }
        open()
        drawnDialog = shownDrawnDialog()
        if (!drawnDialog)
            return
        if (above !== "")
            drawnDialog.currentFolder = above
        watchDrawnList()
        chooseStartFolder()
        showNamesAsPlainText()
    }

    // The folder URL text of the folder that holds this one; "" for a root or no folder.
    function folderAbove(folder) {
        const trimmed = folder.replace(/\/+$/, "")
        const cut = trimmed.lastIndexOf("/")
        if (cut < 0 || /^[a-z]+:\/*$/i.test(trimmed))
            return ""
        const above = trimmed.substring(0, cut)
        // A root keeps its separator: file:/// or file:///C:/.
        return /(^[a-z]+:\/*|:)$/i.test(above) ? trimmed.substring(0, cut + 1) : above
    }

    // Qt's own dialog with this title among the popups shown in the window.
    function shownDrawnDialog() {
        const window = folderDialog.parentWindow as Window
        return window ? drawnDialogIn(window.contentItem.Overlay.overlay) : null
    }

    function drawnDialogIn(item) {
        const drawn = item.dialog as ToolkitDialogs.FolderDialogImpl
        if (drawn && drawn.title === folderDialog.title)
            return drawn
        for (let i = 0; i < item.children.length; ++i) {
            const found = drawnDialogIn(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function watchDrawnList() {
        drawnList = drawnDialog.contentItem as ListView
        if (!drawnList || drawnListWatched)
            return
        drawnListWatched = true
        drawnList.countChanged.connect(chooseStartFolder)
        drawnList.contentItem.childrenChanged.connect(showNamesAsPlainText)
        drawnDialog.currentFolderChanged.connect(showNamesAsPlainText)
    }

    // Qt's own dialog chooses an entry of its list each time it has read the list: in the folder
    // above the start folder, the start folder is chosen in its place, in the list itself, so that
    // the list shows what Open chooses. A click on another entry stays.
    function chooseStartFolder() {
        if (startFolder === "" || !visible || !drawnList)
            return
        const folders = drawnList.model as FolderListModel
        const shownFolder = folders.folder.toString()
        if (drawnList.count === 0 || shownFolder !== folderAbove(startFolder))
            return
        // The list may still hold the entries of the folder it read before: read again.
        if (folderAbove(folders.get(0, "fileUrl").toString()) !== shownFolder) {
            folders.showHidden = !folders.showHidden
            folders.showHidden = !folders.showHidden
            return
        }
        // A start folder that is gone leaves nothing chosen: Open then waits for a choice.
        const index = folders.indexOf(startFolder)
        drawnList.currentIndex = index
        selectedFolder = index < 0 ? "" : startFolder
    }

    // Every text of Qt's own dialog plain, now and once the items being made are complete.
    function showNamesAsPlainText() {
        if (!drawnDialog)
            return
        makeTextsPlain(drawnDialog.header)
        makeTextsPlain(drawnDialog.contentItem)
        textsOfNewItems.restart()
    }

    function makeTextsPlain(item) {
        if (!item)
            return
        const text = item as Text
        if (text)
            text.textFormat = Text.PlainText
        for (let i = 0; i < item.children.length; ++i)
            makeTextsPlain(item.children[i])
    }

    onVisibleChanged: {
        if (visible) {
            chooseStartFolder()
        } else {
            startFolder = ""
            drawnDialog = null
        }
    }

    // The items a folder change makes are complete once the current event has been handled.
    property Timer textsOfNewItems: Timer {
        interval: 0
        onTriggered: {
            if (folderDialog.drawnDialog) {
                folderDialog.makeTextsPlain(folderDialog.drawnDialog.header)
                folderDialog.makeTextsPlain(folderDialog.drawnDialog.contentItem)
            }
        }
    }
}
