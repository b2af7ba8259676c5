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
    // Plain copies of the rows of initialList and the ids of the shown list, read by the loops
    // over every row; the index in initialList of each ventilation id (a database row id, so a
    // small count from 1 on), -1 for none, kept with initialRows. A typed array by id: a Map
    // here looks its keys up one by one, and an object with numbers as keys is a tree.
    property var initialRows: []
    property var shownIds: []
    property var initialIndexOfId: new Int32Array(0)
    // The rows of a refresh come one signal each after cleanVentilationsDisplay; they wait here
    // and reach both models in one call once the refresh has sent them (updateDatesList), before
    // anything here reads the models, or at the latest when the event loop runs again.
    property var pendingRows: []
    property bool collectingRows: false
    // False while no row of the shown list can be checked: rows enter it unchecked, and only a
    // select-all or a change of a row (its box) may check one.
    property bool rowsMaybeSelected: false
    // From the controller's filter reset until it empties both models, a rebuild leaves the shown
    // list as it is (its rows are about to go) and keeps only the count it would show; at the
    // latest when the event loop runs again the shown list is brought in line.
    property bool rowsBeingReplaced: false
    property bool shownListStale: false
    property int staleShownCount: 0
    readonly property int rowHeight: 60

    signal asktoUpdateLength(var length, var ventilationsPerPage)

    function createVentilationCard(deviceName, ventilationDate, ventilationTime, ventilationType,
                                   ventilationMeanVolume, ventilationMeanFrequency,
                                   ventilationIsFavorite, ventilationIsDiagnostic, ventilationId) {
        const row = {
            "deviceName": deviceName,
            "ventilationDate": ventilationDate,
            "ventilationTime": ventilationTime,
            "ventilationType": ventilationType,
            "ventilationMeanVolume": ventilationMeanVolume,
            "ventilationMeanFrequency": ventilationMeanFrequency,
            "ventilationIsFavorite": ventilationIsFavorite,
            "ventilationIsDiagnostic": ventilationIsDiagnostic,
            "ventilationId": ventilationId
        }
        if (collectingRows) {
            pendingRows.push(row)
        } else {
            indexIds([row], initialList.count)
            shownList.append(shownRowOf(row))
            initialList.append(row)
        }
        shownIds.push(ventilationId)
        initialRows.push(row)
        asktoUpdateLength(shownIds.length, ventilationsPerPage)
    }

    function appendPendingRows() {
        if (pendingRows.length === 0)
            return
        const rows = pendingRows
        pendingRows = []
        indexIds(rows, initialList.count)
        shownList.append(rows.map(shownRowOf))
        initialList.append(rows)
        // What the length notices of these rows asked for.
        showPage(1)
    }

    // The rows about to be appended to initialList at `firstIndex`, in initialIndexOfId.
    function indexIds(rows, firstIndex) {
        let indexes = initialIndexOfId
        let largest = indexes.length - 1
        for (let i = 0; i < rows.length; ++i)
            largest = Math.max(largest, rows[i].ventilationId)
        if (largest >= indexes.length) {
            // Grown by at least half again, so that rows appended one at a time stay linear.
            const length = Math.max(largest + 1, indexes.length + (indexes.length >> 1))
            const grown = new Int32Array(length).fill(-1)
            grown.set(indexes)
            indexes = grown
            initialIndexOfId = grown
        }
        for (let i = 0; i < rows.length; ++i) {
            const id = rows[i].ventilationId
            if (id >= 0 && indexes[id] < 0)
                indexes[id] = firstIndex + i
        }
    }

    function stopCollectingRows() {
        appendPendingRows()
        collectingRows = false
    }

    function deleteAllVentilations() {
        rowsBeingReplaced = false
        shownListStale = false
        shownList.clear()
        shownIds = []
        initialList.clear()
        initialRows = []
        initialIndexOfId.fill(-1)
        pendingRows = []
        collectingRows = true
        rowsMaybeSelected = false
        // Qt 6.4's type description makes Qt.callLater a property the QML tools cannot call.
        // qmllint disable type
        Qt.callLater(stopCollectingRows)
        // qmllint enable type
        // No row is left to be selected.
        listHeader.uncheckSelectAll()
    }

    // A row of the shown list: the row's values, not selected.
    function shownRowOf(row) {
        const shown = plainRowOf(row)
        shown.ventilationIsSelected = false
        return shown
    }

    function beginRowReplacement() {
        rowsBeingReplaced = true
        // qmllint disable type
        Qt.callLater(endRowReplacement)
        // qmllint enable type
    }

    // The rows were not replaced after all: the shown list as the last rebuild would have left it.
    function endRowReplacement() {
        if (!rowsBeingReplaced)
            return
        rowsBeingReplaced = false
        if (!shownListStale)
            return
        shownList.clear()
        fillShownList(rowsOfInitialList().filter(row => !isFilteredOut(row)))
        showPage(1)
    }

    function fillShownList(rows) {
        shownList.append(rows.map(shownRowOf))
        shownIds = rows.map(row => row.ventilationId)
        shownListStale = false
        rowsMaybeSelected = false
    }

    // The number of rows the shown list holds, or would hold but for a rebuild left out.
    function shownLength() {
        return shownListStale ? staleShownCount : shownList.count
    }

    // initialRows follows initialList; a list changed past this file is read again whole.
    function rowsOfInitialList() {
        appendPendingRows()
        if (initialRows.length !== initialList.count) {
            const rows = []
            for (let i = 0; i < initialList.count; ++i)
                rows.push(plainRowOf(initialList.get(i)))
            initialRows = rows
            initialIndexOfId = new Int32Array(0)
            indexIds(rows, 0)
        }
        return initialRows
    }

    // The index in initialList of the row with that ventilation id, -1 for none.
    function initialIndexOf(ventilationId) {
        rowsOfInitialList()
        const indexes = initialIndexOfId
        return ventilationId >= 0 && ventilationId < indexes.length ? indexes[ventilationId] : -1
    }

    function plainRowOf(element) {
        return {
            "deviceName": element.deviceName,
            "ventilationDate": element.ventilationDate,
            "ventilationTime": element.ventilationTime,
            "ventilationType": element.ventilationType,
            "ventilationMeanVolume": element.ventilationMeanVolume,
            "ventilationMeanFrequency": element.ventilationMeanFrequency,
            "ventilationIsFavorite": element.ventilationIsFavorite,
            "ventilationIsDiagnostic": element.ventilationIsDiagnostic,
            "ventilationId": element.ventilationId
        }
    }

    // The ids of the shown rows, in order; read again when the list changed past this file.
    function idsOfShownList() {
        appendPendingRows()
        endRowReplacement()
        if (shownIds.length !== shownList.count) {
            const ids = []
            for (let i = 0; i < shownList.count; ++i)
                ids.push(shownList.get(i).ventilationId)
            shownIds = ids
        }
        return shownIds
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

    // The rows that pass are appended in one call, after the loop has written its lines; while the
    // rows are being replaced only counted.
    function reloadVentilationsWithFilters() {
        appendPendingRows()
        const keepShownList = rowsBeingReplaced
        if (!keepShownList) {
            shownList.clear()
            shownIds = []
        }
        listHeader.uncheckSelectAll()
        dokManager.resetSelectedVentilations()
        const rows = rowsOfInitialList()
        const shown = []
        for (let i = 0; i < rows.length; ++i) {
            console.log("i = " + i)
            const row = rows[i]
            if (isFilteredOut(row)) {
                console.log("hide index " + i)
                continue
            }
            console.log("show index " + i)
            shown.push(row)
        }
        if (keepShownList) {
            shownListStale = true
            staleShownCount = shown.length
            return
        }
        fillShownList(shown)
    }

    function filterByDate(date) {
        dateFilter = date
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownLength(), ventilationsPerPage)
    }

    function filterByDevice(device) {
        deviceNameFilter = device
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownLength(), ventilationsPerPage)
    }

    function filterByVentilationType(ventilationType) {
        ventilationTypeFilter = ventilationType
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownLength(), ventilationsPerPage)
    }

    function filterByFav(isFavorite) {
        isFavoriteFilter = isFavorite
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownLength(), ventilationsPerPage)
    }

    function filterByDiagnostic(isDiagnostic) {
        isDiagnosticFilter = isDiagnostic
        reloadVentilationsWithFilters()
        asktoUpdateLength(shownLength(), ventilationsPerPage)
    }

    function selectAllVentilations() {
        rowsMaybeSelected = true
        const ids = idsOfShownList()
        for (let i = 0; i < ids.length; ++i) {
            shownList.setProperty(i, "ventilationIsSelected", true)
            dokManager.addVentilationId(ids[i])
        }
    }

    function deselectAllVentilations() {
        appendPendingRows()
        endRowReplacement()
        dokManager.resetSelectedVentilations()
        if (!rowsMaybeSelected)
            return
        for (let i = 0; i < shownList.count; ++i)
            shownList.setProperty(i, "ventilationIsSelected", false)
        rowsMaybeSelected = false
    }

    // At least one row per page, whatever the window's height.
    function updateVentilationsPerPage() {
        appendPendingRows()
        endRowReplacement()
        ventilationsPerPage = Math.max(1, Math.floor((window.height * 0.7 - rowHeight) / rowHeight))
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    // A refresh asks for page 1 after every row: a view whose top edge is already at the row
    // is left as it is, and so is a shown list whose rows are about to go.
    function showPage(pageNumber) {
        if (shownListStale)
            return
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
        function onUpdateReinitFilters() {
            ventilationList.beginRowReplacement()
        }
        function onCleanVentilationsDisplay() {
            ventilationList.deleteAllVentilations()
        }
        function onUpdateDatesList() {
            ventilationList.stopCollectingRows()
        }
    }

    Connections {
        target: shownList
        enabled: !ventilationList.rowsMaybeSelected
        function onDataChanged() {
            ventilationList.rowsMaybeSelected = true
        }
    }

    // The favourite stars write initialList; its plain copy follows.
    Connections {
        target: ventilationList.initialList
        function onDataChanged(topLeft, bottomRight) {
            if (ventilationList.initialRows.length !== ventilationList.initialList.count)
                return
            for (let i = topLeft.row; i <= bottomRight.row; ++i)
                ventilationList.initialRows[i] = ventilationList.plainRowOf(ventilationList.initialList.get(i))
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
            required property var model
            required property int index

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
