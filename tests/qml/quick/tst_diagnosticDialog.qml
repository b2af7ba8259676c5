import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import content

// The device-mode dialog against the stand-in driver: the serial-number check, the requests
// each button sends, and what the dialog keeps between openings.
StandInWindow {
    id: window

    MouseArea {
        id: cornerProbe
        width: 40
        height: 40
    }

    SignalSpy {
        id: cornerClicks
        target: cornerProbe
        signalName: "clicked"
    }

    Popup {
        id: escapeWitness
        width: 20
        height: 20
        focus: true
    }

    DiagnosticDialog {
        id: diagnosticDialog
    }

    DialogTestCase {
        id: testCase
        name: "DiagnosticDialog"
        when: windowShown

        property var dialog: findChild(diagnosticDialog, "diagnosticDialog")
        property var entry: findChild(diagnosticDialog, "textFieldId")
        property var mismatch: findChild(diagnosticDialog, "badSerialNumberText")
        property var enableOption: findChild(diagnosticDialog, "enableDiagInput")
        property var disableOption: findChild(diagnosticDialog, "disableDiagInput")
        property var placeholder: findChild(diagnosticDialog, "placeholder")

        readonly property string mismatchText: "The serial number written is not the same as the one expected.\nPlease try again."

        function init() {
            failOnWarning(/.?/)
            talvik.clearCalls()
            cornerClicks.clear()
            testEnvironment.clearLog()
        }

        function cleanup() {
            if (dialog.visible)
                clickButton(dialog.contentItem, "Cancel")
            tryVerify(function () { return !dialog.visible })
        }

        function compareColor(actual, expected) {
            verify(Qt.colorEqual(actual, expected), actual + " is " + expected)
        }

        function openDialog(serialNumber) {
            if (serialNumber !== undefined)
                talvik.receivedDeviceSerialNumber(serialNumber)
            diagnosticDialog.open()
            tryVerify(function () { return dialog.opened })
            waitUntilShown(entry)
        }

        function type(text) {
            mouseClick(entry)
            for (const character of text)
                keyClick(character)
        }

        function click(text) {
            clickButton(dialog.contentItem, text)
        }

        function test_appearance() {
            talvik.receivedDeviceSerialNumber("")
            openDialog("SN4821")
            compare(dialog.title, "Velmora Mode")
            // Top to bottom: the two options around the prompt and the entry, then the buttons.
            compare(textsIn(dialog.contentItem).filter(text => text !== ""),
                    ["Enable Diagnostic", "Enter the Velmora Serial number to confirm :", "XXXXXX",
                     "Disable Diagnostic", "Ok", "Cancel"])
            compare(dialog.width, 500)
            verify(!dialog.modal)
            compare(dialog.closePolicy, Popup.NoAutoClose)
            verify(enableOption.checked)
            verify(!disableOption.checked)
            compareColor(enableOption.Material.accent, "#416b66")
            compareColor(disableOption.Material.accent, "#416b66")
            verify(!entry.readOnly)
            compare(entry.width, 250)
            compare(entry.maximumLength, 6)
            compare(placeholder.text, "XXXXXX")
            verify(placeholder.visible)
            compareColor(placeholder.color, "#aaaaaa")
            verify(!mismatch.visible)
            compare(mismatch.text, mismatchText)
            compareColor(entry.selectionColor, "#416b66")
            compare(entry.background.border.width, 2)
            compareColor(entry.background.color, "#00000000")
            compareColor(entry.background.border.color, "#ff0000")
            const cursor = findChild(entry, "cursor")
            verify(cursor)
            compare(cursor.width, 2)
            compareColor(cursor.color, "#ff0000")
            const center = dialog.contentItem.mapToItem(window, 0, 0)
            fuzzyCompare(center.x + dialog.contentItem.width / 2, window.width / 2, 1)

            // The disabled entry is filled grey with a grey border.
            mouseClick(disableOption)
            verify(entry.readOnly)
            compareColor(entry.background.color, "#f4f4f4")
            compareColor(entry.background.border.color, "#bacdcb")
            mouseClick(enableOption)
            verify(!entry.readOnly)
            compareColor(entry.background.border.color, "#ff0000")
        }

        function test_serialNumberCheck_data() {
            return [
                { tag: "same", expected: "A1b2C3", typed: "A1b2C3", shown: "A1b2C3", green: true, sent: true },
                { tag: "other letter case", expected: "A1b2C3", typed: "a1B2c3", shown: "a1B2c3", green: false, sent: false },
                { tag: "shorter", expected: "A1b2C3", typed: "A1b2C", shown: "A1b2C", green: false, sent: false },
                { tag: "longer is cut", expected: "A1b2C3", typed: "A1b2C3D4", shown: "A1b2C3", green: true, sent: true },
                { tag: "trailing space", expected: "00012345", typed: "0001234 ", shown: "0001234 ", green: false, sent: false },
                { tag: "digits", expected: "00012345", typed: "00012345", shown: "00012345", green: true, sent: true },
                { tag: "empty entry", expected: "00012345", typed: "", shown: "", green: false, sent: false },
                // Before the device's serial number arrives nothing can be confirmed.
                { tag: "nothing expected", expected: "", typed: "abc", shown: "", green: false, sent: false },
                // Return and Enter in the entry do what Ok does.
                { tag: "same, Return", expected: "A1b2C3", typed: "A1b2C3", shown: "A1b2C3", green: true, sent: true,
                  key: Qt.Key_Return },
                { tag: "same, Enter", expected: "A1b2C3", typed: "A1b2C3", shown: "A1b2C3", green: true, sent: true,
                  key: Qt.Key_Enter },
                { tag: "other letter case, Return", expected: "A1b2C3", typed: "a1B2c3", shown: "a1B2c3", green: false,
                  sent: false, key: Qt.Key_Return },
                { tag: "empty entry, Enter", expected: "00012345", typed: "", shown: "", green: false, sent: false,
                  key: Qt.Key_Enter },
            ]
        }

        function test_serialNumberCheck(data) {
            openDialog(data.expected)
            compare(entry.maximumLength, data.expected.length)
            type(data.typed)
            compare(entry.text, data.shown)
            if (data.typed !== "")
                compareColor(entry.borderColor, data.green ? "#009933" : "#ff0000")
            compareColor(entry.background.border.color, entry.borderColor)
            if (data.key === undefined) {
                click("Ok")
            } else {
                entry.forceActiveFocus()
                keyClick(data.key)
            }
            compare(testEnvironment.logLines.slice(0, 2), ["Serial Number written: " + data.shown,
                                                            "Serial Number expected: " + data.expected])
            if (data.sent) {
                compare(testEnvironment.logLines[2], "Serial Number OK !")
                compare(talvik.callNames(), ["sendDiagnosticOn"])
                tryVerify(function () { return !dialog.visible })
                compare(entry.text, "")
                verify(!mismatch.visible)
            } else {
                compare(testEnvironment.logLines[2], "Bad Serial Number !")
                compare(talvik.calls(), [])
                verify(dialog.visible)
                verify(mismatch.visible)
                compare(entry.text, data.shown)
            }
            compare(testEnvironment.logLines.length, 3)
        }

        // Where the option and the two buttons are in the window, once the column has placed them.
        function controlPlaces() {
            const ok = findChild(diagnosticDialog, "okButton")
            ok.parent.parent.forceLayout()
            return [disableOption, ok, findChild(diagnosticDialog, "cancelButton")].map(function (item) {
                const place = item.mapToItem(window, 0, 0)
                return Math.round(place.x) + "," + Math.round(place.y)
            })
        }

        // The mismatch message appears without moving anything below it: a second click meant
        // for Ok still lands on Ok.
        function test_mismatchMessageMovesNothing() {
            openDialog("VQ7731")
            const before = controlPlaces()
            const dialogTop = dialog.y
            type("VQ77")
            click("Ok")
            verify(mismatch.visible)
            compare(controlPlaces(), before)
            compare(dialog.y, dialogTop)
            const mismatchBox = mismatch.mapToItem(window, 0, 0)
            verify(mismatchBox.y + mismatch.height <= disableOption.mapToItem(window, 0, 0).y)
            click("Ok")
            compare(talvik.calls(), [])
            verify(dialog.visible)
        }

        function test_mismatchThenDisable() {
            openDialog("VQ7731")
            type("vq7731")
            click("Ok")
            verify(mismatch.visible)
            verify(dialog.visible)
            mouseClick(disableOption)
            verify(!mismatch.visible)
            compare(entry.text, "")
            verify(entry.readOnly)
            testEnvironment.clearLog()
            click("Ok")
            compare(testEnvironment.logLines, ["Disable Diagnostic"])
            compare(talvik.callNames(), ["sendDiagnosticOff"])
            tryVerify(function () { return !dialog.visible })
            verify(enableOption.checked)

            // The next opening starts on "Enable Diagnostic" with a writable entry.
            openDialog()
            verify(enableOption.checked)
            verify(!entry.readOnly)
            type("VQ7731")
            compare(entry.text, "VQ7731")
        }

        function test_disableSendsWithoutLookingAtTheEntry() {
            openDialog("VQ7731")
            type("VQ77")
            mouseClick(disableOption)
            click("Ok")
            compare(talvik.callNames(), ["sendDiagnosticOff"])
            tryVerify(function () { return !dialog.visible })
        }

        function test_cancel() {
            openDialog("VQ7731")
            type("VQ77")
            click("Ok")
            verify(mismatch.visible)
            click("Cancel")
            tryVerify(function () { return !dialog.visible })
            compare(talvik.calls(), [])
            verify(!mismatch.visible)
            compare(entry.text, "")

            openDialog()
            mouseClick(disableOption)
            click("Cancel")
            tryVerify(function () { return !dialog.visible })
            verify(enableOption.checked)
            compare(talvik.calls(), [])
        }

        function test_serialNumberArrivesWhileOpen() {
            openDialog("AB12CD")
            type("AB12CD")
            compareColor(entry.borderColor, "#009933")
            talvik.receivedDeviceSerialNumber("ZX990011")
            compare(entry.maximumLength, 8)
            compare(entry.customPlaceholderText, "XXXXXXXX")
            // The colour follows at the next change of the entry.
            compareColor(entry.borderColor, "#009933")
            keyClick("Z")
            compare(entry.text, "AB12CDZ")
            compareColor(entry.borderColor, "#ff0000")
            click("Ok")
            verify(mismatch.visible)
            compare(talvik.calls(), [])
        }


        function test_serialNumberOutlivesTheDevice() {
            talvik.receivedDeviceSerialNumber("OLD001")
            talvik.connectionLost()
            talvik.deviceDiscovered()
            openDialog()
            compare(placeholder.text, "XXXXXX")
            type("OLD001")
            compareColor(entry.borderColor, "#009933")
            talvik.receivedDeviceSerialNumber("NEW0002")
            compare(placeholder.text, "XXXXXXX")
            click("Cancel")
            tryVerify(function () { return !dialog.visible })
            openDialog()
            type("NEW0002")
            click("Ok")
            compare(talvik.callNames(), ["sendDiagnosticOn"])
        }

        // Not modal: the rest of the window takes clicks, and neither Escape nor a click outside
        // closes it.
        function test_notModal() {
            openDialog("VQ7731")
            escapeWitness.open()
            tryVerify(function () { return escapeWitness.opened })
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return !escapeWitness.visible }, 5000, "Escape reaches the window")
            mouseClick(entry)
            verify(entry.activeFocus)
            keyClick(Qt.Key_Escape)
            mouseClick(cornerProbe)
            compare(cornerClicks.count, 1)
            verify(dialog.visible)
            compare(talvik.calls(), [])
        }

        function test_placeholderHidesWhileTyping() {
            openDialog("VQ7731")
            verify(placeholder.visible)
            mouseClick(entry)
            verify(!placeholder.visible)
            keyClick("V")
            verify(!placeholder.visible)
        }
    }
}
