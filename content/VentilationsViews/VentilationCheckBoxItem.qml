import QtQuick
import QtQuick.Controls
import content

// The selection box at the start of a list row. The row's ventilationIsSelected is the state;
// the box shows it and writes it back together with the controller's selection.
Item {
    id: ventilationCheckBoxItem

    property bool isSelected: false
    property int ventilationId: -1
    property var lstvModel
    property int listId: -1
    // False while the row is outside the list's visible area: the box takes no keyboard focus
    // and gives up the focus it has.
    property bool reachableByKeyboard: true

    function toggleSelection(checked) {
        console.log("Clicked " + ventilationId)
        if (checked) {
            console.log("Checked")
            dokManager.addVentilationId(ventilationId) // qmllint disable unqualified
        } else {
            console.log("Unchecked")
            dokManager.removeVentilationId(ventilationId) // qmllint disable unqualified
        }
        if (lstvModel && listId >= 0 && listId < lstvModel.count)
            lstvModel.setProperty(listId, "ventilationIsSelected", checked)
    }

    CheckBox {
        id: rowCheckBox
        objectName: "rowCheckBox"
        anchors.centerIn: parent
        checked: ventilationCheckBoxItem.isSelected
        focusPolicy: ventilationCheckBoxItem.reachableByKeyboard ? Qt.StrongFocus : Qt.NoFocus
        onClicked: ventilationCheckBoxItem.toggleSelection(checked)

        FocusFrame {
            around: rowCheckBox.indicator
            shown: rowCheckBox.visualFocus
            aroundRadius: 2
        }
    }

    onReachableByKeyboardChanged: {
        if (!reachableByKeyboard && rowCheckBox.activeFocus)
            rowCheckBox.focus = false
    }
}
