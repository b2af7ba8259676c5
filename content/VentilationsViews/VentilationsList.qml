// Components are made only where they are declared, so the QML tools check the delegates' uses
// of this file's ids. Qt 6.4 makes no ListView header and no Loader sourceComponent declared in
// such a file.
pragma ComponentBehavior: Bound

import QtQuick
import Brindock
import "ventilationRows.js" as VentilationRows

// The header and the paged list of ventilations. initialList holds every row received since the
// last clear; the view's model holds the rows that pass the filters. `rows` keeps the same rows
// for the loops over every row.
Item {
    id: ventilationList

    // Where the controller's refresh stands. Its signals come in this order: the filter reset,
    // the clear, the rows, the dates and devices lists.
    enum RefreshStage {
        // The models hold every row received and the shown list what the filters let through.
        AtRest,
        // From the filter reset until the clear: the shown list's rows are about to go, so a
        // rebuild leaves it as it is.
        FiltersReset,
        // The same once a rebuild has left it: the shown list is behind the filters.
        ShownListBehind,
        // From the clear until the dates list: the rows wait in `rows` to reach both models in
        // one call each.
        RowsArriving
    }

    property ListModel initialList: ListModel {}
    property string dateFilter: ""
    property string deviceNameFilter: ""
    property string ventilationTypeFilter: ""
    property string isDiagnosticFilter: ""
    property bool isFavoriteFilter: false
    property int ventilationsPerPage: 8
    property var ventToolParent
    readonly property var rows: VentilationRows.create()
    property int refreshStage: VentilationsList.AtRest
    // False while no row of the shown list can be checked: rows enter it unchecked, and only a
    // select-all or a change of a row (its box, its star) may check one.
    property bool rowsMaybeSelected: false
    readonly property int rowHeight: 60

    signal asktoUpdateLength(var length, var ventilationsPerPage)

    function createVentilationCard(deviceName, ventilationDate, ventilationTime, ventilationType,
                                   ventilationMeanVolume, ventilationMeanFrequency,
                                   ventilationIsFavorite, ventilationIsDiagnostic, ventilationId) {
        const arriving = refreshStage === VentilationsList.RowsArriving
        if (!arriving)
            catchUp()
        rows.add({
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
        if (!arriving)
            appendArrivedRows()
        asktoUpdateLength(rows.shown().length, ventilationsPerPage)
    }

    function deleteAllVentilations() {
        shownList.clear()
        initialList.clear()
        rows.clear()
        rowsMaybeSelected = false
        refreshStage = VentilationsList.RowsArriving
        // Qt 6.4's type description makes Qt.callLater a property the QML tools cannot call
        // (README, known limits).
        // qmllint disable type
        Qt.callLater(catchUp)
        // qmllint enable type
        // No row is left to be selected.
        listHeader.uncheckSelectAll()
    }

    function beginFilterReset() {
        catchUp()
        refreshStage = VentilationsList.FiltersReset
        // qmllint disable type
        Qt.callLater(catchUp)
        // qmllint enable type
    }

    // The models as the refresh so far has left them: at the latest when the event loop runs
    // again, and before anything reads them.
    function catchUp() {
        const stage = refreshStage
        refreshStage = VentilationsList.AtRest
        if (stage === VentilationsList.RowsArriving) {
            appendArrivedRows()
            // What the length notices of these rows asked for.
            showPage(1)
        } else if (stage === VentilationsList.ShownListBehind) {
            // No clear followed the reset: the shown list as the last rebuild would have left it.
            fillShownList(rows.shown())
            showPage(1)
        }
    }

    function appendArrivedRows() {
        if (!rows.hasArrivedRows())
            return
        const arrived = rows.takeArrived()
        shownList.append(arrived)
        initialList.append(arrived.map(initialRowOf))
    }

    // A row of initialList: the row without its selection.
    function initialRowOf(row) {
        return {
            "deviceName": row.deviceName,
            "ventilationDate": row.ventilationDate,
            "ventilationTime": row.ventilationTime,
            "ventilationType": row.ventilationType,
            "ventilationMeanVolume": row.ventilationMeanVolume,
            "ventilationMeanFrequency": row.ventilationMeanFrequency,
            "ventilationIsFavorite": row.ventilationIsFavorite,
            "ventilationIsDiagnostic": row.ventilationIsDiagnostic,
            "ventilationId": row.ventilationId
        }
    }

    function fillShownList(shown) {
        shownList.clear()
        shownList.append(shown)
        rowsMaybeSelected = false
    }

    // The index in initialList of the row with that ventilation id, -1 for none.
    function initialIndexOf(ventilationId) {
        catchUp()
        return rows.indexOfId(ventilationId)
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

    // The rows that pass are appended in one call, after the loop has written its lines. The
    // shown list is left as it is while its rows are about to go, and when it already holds every
    // row that passes, none of them checked.
    function reloadVentilationsWithFilters() {
        if (refreshStage === VentilationsList.RowsArriving)
            catchUp()
        listHeader.uncheckSelectAll()
        dokManager.resetSelectedVentilations() // qmllint disable unqualified
        const shown = []
        const count = rows.count()
        for (let i = 0; i < count; ++i) {
            console.log("i =", i)
            const row = rows.at(i)
            if (isFilteredOut(row)) {
                console.log("hide index", i)
                continue
            }
            console.log("show index", i)
            shown.push(row)
        }
        rows.showOnly(shown)
        if (refreshStage !== VentilationsList.AtRest) {
            refreshStage = VentilationsList.ShownListBehind
            return
        }
        if (shown.length === count && shownList.count === count && !rowsMaybeSelected)
            return
        fillShownList(shown)
    }

    function filterByDate(date) {
        dateFilter = date
        reloadVentilationsWithFilters()
        asktoUpdateLength(rows.shown().length, ventilationsPerPage)
    }

    function filterByDevice(device) {
        deviceNameFilter = device
        reloadVentilationsWithFilters()
        asktoUpdateLength(rows.shown().length, ventilationsPerPage)
    }

    function filterByVentilationType(ventilationType) {
        ventilationTypeFilter = ventilationType
        reloadVentilationsWithFilters()
        asktoUpdateLength(rows.shown().length, ventilationsPerPage)
    }

    function filterByFav(isFavorite) {
        isFavoriteFilter = isFavorite
        reloadVentilationsWithFilters()
        asktoUpdateLength(rows.shown().length, ventilationsPerPage)
    }

    function filterByDiagnostic(isDiagnostic) {
        isDiagnosticFilter = isDiagnostic
        reloadVentilationsWithFilters()
        asktoUpdateLength(rows.shown().length, ventilationsPerPage)
    }

    function selectAllVentilations() {
        catchUp()
        rowsMaybeSelected = true
        const shown = rows.shown()
        for (let i = 0; i < shown.length; ++i) {
            shownList.setProperty(i, "ventilationIsSelected", true)
            dokManager.addVentilationId(shown[i].ventilationId) // qmllint disable unqualified
        }
    }

    function deselectAllVentilations() {
        catchUp()
        dokManager.resetSelectedVentilations() // qmllint disable unqualified
        if (!rowsMaybeSelected)
            return
        for (let i = 0; i < shownList.count; ++i)
            shownList.setProperty(i, "ventilationIsSelected", false)
        rowsMaybeSelected = false
    }

    // At least one row per page, whatever the window's height.
    function updateVentilationsPerPage() {
        catchUp()
        ventilationsPerPage = Math.max(1, Math.floor((window.height * 0.7 - rowHeight) / rowHeight)) // qmllint disable unqualified
        asktoUpdateLength(shownList.count, ventilationsPerPage)
    }

    // A refresh asks for page 1 after every row: a view whose top edge is already at the row
    // is left as it is, and so is a shown list that is behind its rows.
    function showPage(pageNumber) {
        if (refreshStage === VentilationsList.ShownListBehind || refreshStage === VentilationsList.RowsArriving)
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
        target: dokManager // qmllint disable unqualified
        function onAddVentilationToQMLTree(deviceName, ventilationDate, ventilationTime, ventilationType,
                                           ventilationMeanVolume, ventilationMeanFrequency,
                                           ventilationIsFavorite, ventilationIsDiagnostic, ventilationId) {
            ventilationList.createVentilationCard(deviceName, ventilationDate, ventilationTime, ventilationType,
                                                  ventilationMeanVolume, ventilationMeanFrequency,
                                                  ventilationIsFavorite, ventilationIsDiagnostic, ventilationId)
        }
        function onUpdateReinitFilters() {
            ventilationList.beginFilterReset()
        }
        function onCleanVentilationsDisplay() {
            ventilationList.deleteAllVentilations()
        }
        function onUpdateDatesList() {
            ventilationList.catchUp()
        }
    }

    Connections {
        target: shownList
        enabled: !ventilationList.rowsMaybeSelected
        function onDataChanged() {
            ventilationList.rowsMaybeSelected = true
        }
    }

    // The favourite stars write initialList; `rows` follows.
    Connections {
        target: ventilationList.initialList
        function onDataChanged(topLeft, bottomRight) {
            for (let i = topLeft.row; i <= bottomRight.row; ++i)
                ventilationList.rows.update(i, ventilationList.initialList.get(i))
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
