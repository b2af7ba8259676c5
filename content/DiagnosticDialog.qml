// The delegates are made where they are declared: they reach this file's ids, which the QML
// tools then check.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindock
import "Dialogs"

Item {
    id: diagnosticDialogItem

    anchors.centerIn: parent

    function open() {
        textInput.open()
    }

    Connections {
        target: talvik // qmllint disable unqualified

        function onReceivedDeviceSerialNumber(serialNumber) {
            confirmationTextId.serialNumber = serialNumber
        }
    }

    FramedDialog {
        id: textInput
        objectName: "diagnosticDialog"

        width: 500
        modal: false
        title: "Velmora Mode"

        onOpened: textFieldId.readOnly = false

        Column {
            width: parent.width
            spacing: 10

            ButtonGroup {
                id: radioGroup
                exclusive: true
            }

            RadioButton {
                id: enableDiagInput
                objectName: "enableDiagInput"
                text: "Enable Diagnostic"
                checked: true
                ButtonGroup.group: radioGroup
                Material.accent: Constants.accent
                onClicked: textFieldId.readOnly = false
            }

            Text {
                id: confirmationTextId

                // The serial number the device reported last: what the user has to type.
                property string serialNumber: ""

                text: "Enter the Velmora Serial number to confirm :"
            }

            TextField {
                id: textFieldId
                objectName: "textFieldId"

                property color borderColor: Constants.entryMismatchColor
                property string customPlaceholderText: "X".repeat(confirmationTextId.serialNumber.length)

                width: 250
                leftPadding: 8
                rightPadding: 8
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                maximumLength: confirmationTextId.serialNumber.length
                cursorVisible: true
                selectionColor: Constants.accent
                background: Rectangle {
                    implicitWidth: 200
                    implicitHeight: 40
                    border.width: 2
                    color: enableDiagInput.checked ? "transparent" : Constants.entryDisabledColor
                    border.color: enableDiagInput.checked ? textFieldId.borderColor : Constants.entryDisabledBorderColor
                }
                cursorDelegate: Rectangle {
                    objectName: "cursor"
                    width: 2
                    visible: textFieldId.cursorVisible
                    color: enableDiagInput.checked ? textFieldId.borderColor : Constants.entryDisabledBorderColor
                }

                // Return and Enter in the entry do what Ok does.
                onAccepted: {
                    if (okButton.enabled)
                        diagnosticDialogItem.confirmChosenMode()
                }
                onTextChanged: borderColor = text === confirmationTextId.serialNumber ? Constants.entryMatchColor : Constants.entryMismatchColor

                Text {
                    objectName: "placeholder"
                    anchors.fill: parent
                    leftPadding: textFieldId.leftPadding
                    rightPadding: textFieldId.rightPadding
                    verticalAlignment: Text.AlignVCenter
                    text: textFieldId.customPlaceholderText
                    color: Constants.placeholderColor
                    font: textFieldId.font
                    visible: textFieldId.length === 0 && !textFieldId.activeFocus
                }
            }

            // Its place is kept while it is hidden: the buttons below do not move when it shows.
            Item {
                width: parent.width
                height: badSerialNumberText.implicitHeight

                Text {
                    id: badSerialNumberText
                    objectName: "badSerialNumberText"
                    width: parent.width
                    text: "The serial number written is not the same as the one expected.\nPlease try again."
                    color: Constants.entryMismatchColor
                    wrapMode: Text.WordWrap
                    visible: false
                }
            }

            RadioButton {
                id: disableDiagInput
                objectName: "disableDiagInput"
                text: "Disable Diagnostic"
                ButtonGroup.group: radioGroup
                Material.accent: Constants.accent
                onClicked: {
                    textFieldId.readOnly = true
                    textFieldId.text = ""
                    badSerialNumberText.visible = false
                }
            }

            Row {
                spacing: 100

                Button {
                    id: okButton
                    objectName: "okButton"
                    text: "Ok"
                    onClicked: diagnosticDialogItem.confirmChosenMode()
                }

                Button {
                    objectName: "cancelButton"
                    text: "Cancel"
                    onClicked: {
                        badSerialNumberText.visible = false
                        enableDiagInput.checked = true
                        textFieldId.text = ""
                        textInput.close()
                    }
                }
            }
        }
    }

    function confirmChosenMode() {
        if (enableDiagInput.checked)
            confirmDiagnosticOn()
        else
            confirmDiagnosticOff()
    }

    function confirmDiagnosticOn() {
        console.log("Serial Number written: " + textFieldId.text)
        console.log("Serial Number expected: " + confirmationTextId.serialNumber)
        // Before the device has reported its serial number there is nothing to compare with.
        if (confirmationTextId.serialNumber !== "" && textFieldId.text === confirmationTextId.serialNumber) {
            console.log("Serial Number OK !")
            textFieldId.text = ""
            badSerialNumberText.visible = false
            talvik.sendDiagnosticOn() // qmllint disable unqualified
            textInput.close()
        } else {
            console.log("Bad Serial Number !")
            badSerialNumberText.visible = true
        }
    }

    function confirmDiagnosticOff() {
        console.log("Disable Diagnostic")
        talvik.sendDiagnosticOff() // qmllint disable unqualified
        enableDiagInput.checked = true
        textInput.close()
    }
}
