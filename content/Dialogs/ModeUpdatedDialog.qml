import QtQuick
import QtQuick.Controls

// The steps after a change of the device's mode; not modal, closed by its Ok button alone.
FramedDialog {
    id: modeUpdatedDialog

    property string steps

    modal: false
    title: qsTr("Velmora mode updated")

    Column {
        spacing: 10

        Text {
            text: modeUpdatedDialog.steps
        }

        Button {
            objectName: "okButton"
            anchors.right: parent.right
            text: "Ok"
            onClicked: modeUpdatedDialog.close()
        }
    }
}
