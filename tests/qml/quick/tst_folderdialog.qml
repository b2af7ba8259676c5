import QtQuick
import QtQuick.Dialogs
import QtTest

// The program's folder dialogs live in its main window and need the non-native implementation
// on Linux.
Item {
    id: root

    Window {
        id: hostWindow
        width: 1280
        height: 800
        visible: true

        FolderDialog {
            id: dialog
            title: "Select the file to export to"
        }
    }

    SignalSpy {
        id: acceptedSpy
        target: dialog
        signalName: "accepted"
    }

    TestCase {
        name: "FolderDialog"
        when: windowShown

        function test_openSetAndAccept() {
            failOnWarning(/Failed to load non-native FolderDialog/)
            compare(dialog.parentWindow, hostWindow)
            dialog.currentFolder = "file:///tmp"
            dialog.open()
            tryVerify(function() { return dialog.visible })
            dialog.selectedFolder = "file:///tmp"
            dialog.accept()
            acceptedSpy.wait()
            compare(dialog.selectedFolder.toString(), "file:///tmp")
            verify(!dialog.visible)
        }
    }
}
