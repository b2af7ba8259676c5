import QtQuick
import QtQuick.Controls
import Brindock

Item {
    id: ventilationFiltersBox

    signal filterByDate(string date)
    signal filterByDevice(string device)
    signal filterByVentilationType(string ventilationType)
    signal filterByFav(bool fav)
    signal filterByDiagnostic(string blind)

    antialiasing: true
}
