import QtQuick
import QtQuick.Layouts
import Brindock
import content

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
    // Inside a list view, whether the row lies in its visible area: only a shown row's box and
    // star take the keyboard focus.
    readonly property Flickable containingView: ventilationCard.ListView.view
    readonly property bool shownInView: !containingView
                                        || (y >= containingView.contentY - 0.5
                                            && y + height <= containingView.contentY + containingView.height + 0.5)

    // Tab follows the order of the items: the view adds each card it makes after the others, so a
    // card made for an earlier row goes before the cards of the later rows.
    function takeRowPlace() {
        if (!containingView || !parent)
            return
        let next = null
        const siblings = parent.children
        for (let i = 0; i < siblings.length; ++i) {
            const card = siblings[i] as VentilationCard
            if (card && card !== ventilationCard && card.listId > listId && (!next || card.listId < next.listId))
                next = card
        }
        if (next)
            TabOrder.placeBefore(ventilationCard, next)
    }

    antialiasing: true

    onContainingViewChanged: takeRowPlace()
    onParentChanged: takeRowPlace()
    onListIdChanged: takeRowPlace()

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
            reachableByKeyboard: ventilationCard.shownInView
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
                reachableByKeyboard: ventilationCard.shownInView
            }
        }
    }
}
