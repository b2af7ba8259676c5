import QtQuick
import QtQuick.Layouts
import Brindock

Item {
    id: ventilationCardItem

    property string textContent
    property bool isHeader: false
}
