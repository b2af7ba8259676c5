import QtQuick
import Brindock

Item {
    id: ventilationCard

    property int tileParity
    property string deviceName
    property string ventilationDate
    property string ventilationTime
    property string ventilationType
    property string ventilationMeanVolume
    property string ventilationMeanFrequency
    property bool ventilationIsSelected: false
    property bool ventilationIsFavorite
    property string ventilationIsDiagnostic
    property int ventilationId
    property var lstvModel
    property int listId

    antialiasing: true
}
