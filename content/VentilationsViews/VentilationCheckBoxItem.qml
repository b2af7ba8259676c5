import QtQuick
import QtQuick.Controls

Item {
    id: ventilationCheckBoxItem

    property bool isSelected: false
    property int ventilationId: -1
    property var lstvModel
    property int listId: -1
}
