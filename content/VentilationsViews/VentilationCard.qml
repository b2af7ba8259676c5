import QtQuick
import QtQuick.Layouts
import Brindock

// One row of the ventilation list: selection box, six value cells and the favourite star.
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

    Rectangle {
        objectName: "tile"
        anchors.fill: parent
        color: ventilationCard.tileParity !== 0 ? Constants.oddRowColor : Constants.backgroundColor
        border.width: 1
        border.color: Constants.gridColor
        antialiasing: true
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10

        VentilationCheckBoxItem {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 80
            Layout.preferredWidth: 90
            Layout.maximumWidth: 100
            ventilationId: ventilationCard.ventilationId
            isSelected: ventilationCard.ventilationIsSelected
            lstvModel: ventilationCard.lstvModel
            listId: ventilationCard.listId
        }
        VentilationCardItem {
            textContent: ventilationCard.deviceName
        }
        VentilationCardItem {
            textContent: ventilationCard.ventilationDate + " " + ventilationCard.ventilationTime
        }
        VentilationCardItem {
            textContent: ventilationCard.ventilationType
        }
        VentilationCardItem {
            textContent: ventilationCard.ventilationMeanVolume
        }
        VentilationCardItem {
            textContent: ventilationCard.ventilationMeanFrequency
        }
        VentilationCardItem {
            textContent: ventilationCard.ventilationIsDiagnostic === "Diagnostic" ? "Diagnostic" : "Monitored"
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 80
            Layout.preferredWidth: 90
            Layout.maximumWidth: 100

            FavoriteButton {
                anchors.centerIn: parent
                lstvModel: ventilationCard.lstvModel
                listId: ventilationCard.listId
                isFavorite: ventilationCard.ventilationIsFavorite
                ventilationId: ventilationCard.ventilationId
            }
        }
    }
}
