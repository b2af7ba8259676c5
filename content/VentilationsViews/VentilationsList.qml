import QtQuick
import Brindock

// The header and the paged list of ventilations. initialList holds every row received since the
// last clear; the view's model holds the rows that pass the filters.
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
    readonly property int rowHeight: 60

    signal asktoUpdateLength(var length, var ventilationsPerPage)

    function createVentilationCard(deviceName, ventilationDate, ventilationTime, ventilationType,
                                   ventilationMeanVolume, ventilationMeanFrequency,
                                   ventilationIsFavorite, ventilationIsDiagnostic, ventilationId) {
        shownList.append({
            "deviceName": deviceName,
            "ventilationDate": ventilationDate,
            "ventilationTime": ventilationTime,
            "ventilationType": ventilationType,
            "ventilationMeanVolume": ventilationMeanVolume,
            "ventilationMeanFrequency": ventilationMeanFrequency,
            "ventilationIsFavorite": ventilationIsFavorite,
            "ventilationIsSelected": false,
            "ventilationIsDiagnostic": ventilationIsDiagnostic,
            "ventilationId": ventilationId
        })
        initialList.append({
            "deviceName": deviceName,
            "ventilationDate": ventilationDate,
            "ventilationTime": ventilationTime,
            "ventilationType": ventilationType,
            "ventilationMeanVolume": ventilationMeanVolume,
            "ventilationMeanFrequency": ventilationMeanFrequency,
            "ventilationIsFavorite": ventilationIsFavorite,
            "ventilationIsDiagnostic": ventilationIsDiagnostic,
            "ventilationId": ventilationId
        })
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    function deleteAllVentilations() {
        shownList.clear()
        initialList.clear()
        // No row is left to be selected.
        listHeader.uncheckSelectAll()
    }

    // A text filter is off while empty or "All".
    function textFilterRejects(filter, value) {
        return filter !== "" && filter !== "All" && filter !== value
    }

    function isFilteredOut(row) {
        return textFilterRejects(dateFilter, row.ventilationDate)
                || textFilterRejects(deviceNameFilter, row.deviceName)
                || textFilterRejects(ventilationTypeFilter, row.ventilationType)
                || (isFavoriteFilter && row.ventilationIsFavorite !== true)
                || textFilterRejects(isDiagnosticFilter, row.ventilationIsDiagnostic)
    }

    function reloadVentilationsWithFilters() {
        shownList.clear()
        listHeader.uncheckSelectAll()
        dokManager.resetSelectedVentilations()
        for (let i = 0; i < initialList.count; ++i) {
            console.log("i = " + i)
            const row = initialList.get(i)
            if (isFilteredOut(row)) {
                console.log("hide index " + i)
                continue
            }
            console.log("show index " + i)
            shownList.append({
                "deviceName": row.deviceName,
                "ventilationDate": row.ventilationDate,
                "ventilationTime": row.ventilationTime,
                "ventilationType": row.ventilationType,
                "ventilationMeanVolume": row.ventilationMeanVolume,
                "ventilationMeanFrequency": row.ventilationMeanFrequency,
                "ventilationIsFavorite": row.ventilationIsFavorite,
                "ventilationIsSelected": false,
                "ventilationIsDiagnostic": row.ventilationIsDiagnostic,
                "ventilationId": row.ventilationId
            })
        }
    }

    function filterByDate(date) {
        dateFilter = date
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    function filterByDevice(device) {
        deviceNameFilter = device
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    function filterByVentilationType(ventilationType) {
        ventilationTypeFilter = ventilationType
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    function filterByFav(isFavorite) {
        isFavoriteFilter = isFavorite
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    function filterByDiagnostic(isDiagnostic) {
        isDiagnosticFilter = isDiagnostic
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    function selectAllVentilations() {
        for (let i = 0; i < shownList.count; ++i) {
            shownList.setProperty(i, "ventilationIsSelected", true)
            dokManager.addVentilationId(shownList.get(i).ventilationId)
        }
    }

    function deselectAllVentilations() {
        dokManager.resetSelectedVentilations()
        for (let i = 0; i < shownList.count; ++i)
            shownList.setProperty(i, "ventilationIsSelected", false)
    }

    // At least one row per page, whatever the window's height.
    function updateVentilationsPerPage() {
        ventilationsPerPage = Math.max(1, Math.floor((window.height * 0.7 - rowHeight) / rowHeight))
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    // A refresh asks for page 1 after every row: a view whose top edge is already at the row
    // is left as it is.
    function showPage(pageNumber) {
        const index = (pageNumber - 1) * ventilationsPerPage
        if (index < 0 || index >= shownList.count)
            return
        if (listView.contentY === listView.originY + index * rowHeight)
            return
        listView.positionViewAtIndex(index, ListView.SnapPosition)
    }

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined

    onHeightChanged: updateVentilationsPerPage()

    Connections {
        target: dokManager
        function onAddVentilationToQMLTree(deviceName, ventilationDate, ventilationTime, ventilationType,
                                           ventilationMeanVolume, ventilationMeanFrequency,
                                           ventilationIsFavorite, ventilationIsDiagnostic, ventilationId) {
            ventilationList.createVentilationCard(deviceName, ventilationDate, ventilationTime, ventilationType,
                                                  ventilationMeanVolume, ventilationMeanFrequency,
                                                  ventilationIsFavorite, ventilationIsDiagnostic, ventilationId)
        }
        function onCleanVentilationsDisplay() {
            ventilationList.deleteAllVentilations()
        }
    }

    Connections {
        target: ventilationList.ventToolParent ? ventilationList.ventToolParent : null
        function onAsktoChangePage(pageNumber) {
            ventilationList.showPage(pageNumber)
        }
    }

    VentilationListHeader {
        id: listHeader
        objectName: "listHeader"
        width: parent.width
        height: ventilationList.rowHeight
        selectAll: false
    }

    ListView {
        id: listView
        objectName: "listView"
        anchors.top: listHeader.bottom
        width: parent.width
        height: ventilationList.ventilationsPerPage * ventilationList.rowHeight
        clip: true
        interactive: false
        currentIndex: 0
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightFollowsCurrentItem: true
        model: ListModel {
            id: shownList
        }
        delegate: VentilationCard {
            width: listView.width
            height: ventilationList.rowHeight
            tileParity: index % 2
            deviceName: model.deviceName
            ventilationDate: model.ventilationDate
            ventilationTime: model.ventilationTime
            ventilationType: model.ventilationType
            ventilationMeanVolume: model.ventilationMeanVolume
            ventilationMeanFrequency: model.ventilationMeanFrequency
            ventilationIsFavorite: model.ventilationIsFavorite
            ventilationIsDiagnostic: model.ventilationIsDiagnostic
            ventilationIsSelected: model.ventilationIsSelected
            ventilationId: model.ventilationId
            lstvModel: shownList
            listId: index
        }
    }
}
