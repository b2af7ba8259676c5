import QtQuick
import Brindock

Item {
    id: ventilationListHeader

    property bool selectAll: false

    antialiasing: true
}
