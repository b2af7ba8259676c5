import QtQuick
import Brindock

Item {
    id: ventilationList

    property ListModel initialList: ListModel {}
    property string dateFilter: ""
    property string deviceNameFilter: ""
    property string ventilationTypeFilter: ""
    property string isDiagnosticFilter: ""
    property bool isFavoriteFilter: false
    property int ventilationsPerPage: 8
    property var ventToolParent

    signal asktoUpdateLength(var length, var ventilationsPerPage)

    function createVentilationCard(deviceName, ventilationDate, ventilationTime, ventilationType,
                                   ventilationMeanVolume, ventilationMeanFrequency,
                                   ventilationIsFavorite, ventilationIsDiagnostic, ventilationId) {
    }

    function deleteAllVentilations() {
    }

    function reloadVentilationsWithFilters() {
    }

    function filterByDate(date) {
    }

    function filterByDevice(device) {
    }

    function filterByVentilationType(ventilationType) {
    }

    function filterByFav(isFavorite) {
    }

    function filterByDiagnostic(isDiagnostic) {
    }

    function selectAllVentilations() {
    }

    function deselectAllVentilations() {
    }
}
