import QtQuick
import Brindock

Item {
    id: ventilationsTools

    property var ventListParent
    property int listLength: 0
    property int numberOfPage: 1

    signal asktoChangePage(var pageNumber)

    function updateLengh(length, ventilationsPerPage) {
    }

    function showPageNumber(pageNumber) {
    }
}
