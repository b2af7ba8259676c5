import QtQuick
import Brindock

// The ventilation screen: the filter box, the list and the tools bar, one above the other.
Item {
    id: ventilationsView

    anchors.fill: parent

    Column {
        id: screenColumn
        anchors.fill: parent
        spacing: 10
        topPadding: 15

        VentilationsFilters {
            id: ventilationFiltersBox
            width: screenColumn.width * 0.9
            height: screenColumn.height * 0.19
        }

        VentilationsList {
            id: ventilationsList
            objectName: "ventilationsList"
            width: screenColumn.width * 0.9
            height: screenColumn.height * 0.7
            ventToolParent: ventilationsTools
        }

        // Its buttons hang from the top of the bar, so they stay in the window although the
        // three heights and the spacing add up to more than the screen.
        VentilationsTools {
            id: ventilationsTools
            objectName: "ventilationsTools"
            height: screenColumn.height * 0.12
            ventListParent: ventilationsList
        }
    }

    Connections {
        target: ventilationFiltersBox
        function onFilterByDate(date) {
            ventilationsList.filterByDate(date)
        }
        function onFilterByDevice(device) {
            ventilationsList.filterByDevice(device)
        }
        function onFilterByVentilationType(ventilationType) {
            ventilationsList.filterByVentilationType(ventilationType)
        }
        function onFilterByFav(fav) {
            ventilationsList.filterByFav(fav)
        }
        function onFilterByDiagnostic(blind) {
            ventilationsList.filterByDiagnostic(blind)
        }
    }
}
