import QtQuick
import QtQuick.Controls
import Brindock

Button {
    id: paginationButton

    property string label: ""
    property bool selected: false
    property int value: 1

    flat: true
    width: 50
    height: 50
}
