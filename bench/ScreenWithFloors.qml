// The ventilation screen in a window that stands in for the main window, and the floors beside it:
// plain QML on plain copies of the rows, with a ListView of their own that shows the list's cards.
import QtQuick
import QtQuick.Controls
import content
Window {
    id: window
    property var appWindow: window
    signal uncheckAll
    function sendVentilationNumberToRemove() {}
    function sendAskToExportVentilation() {}
    // What the main window does once the user has confirmed a delete.
    function confirmDelete() {
        dokManager.deleteVentilation()
        window.uncheckAll()
    }
    width: 1024
    height: 800
    visible: true

    VentilationsView {
        objectName: "screen"
    }

    Item {
        id: floor
        objectName: "floor"
        readonly property int rowHeight: 60
        readonly property int perPage: 8
        property int pageCount: 1
        // The rows of the last refresh as plain arrays of plain values, so that the loops read
        // nothing through C++.
        property var rows: []
        // The rows of a refresh, kept as they come.
        property var received: []
        // The dates of the rows, each once, newest first.
        property var dates: []

        signal lengthNotice(var length, var perPage)
        signal pageAsked(var pageNumber)

        function prepare(rowList) {
            const plainRows = []
            for (let i = 0; i < rowList.length; ++i) {
                const r = rowList[i]
                plainRows.push([r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]])
            }
            rows = plainRows
            const seen = {}
            const dateList = []
            for (const r of plainRows) {
                if (seen[r[1]] === undefined) {
                    seen[r[1]] = true
                    dateList.push(r[1])
                }
            }
            dates = dateList
        }

        // The Date entries: "All" and the dates, without the newest unless `withNewest`.
        function setDateEntries(withNewest) {
            const entries = ["All"].concat(withNewest ? dates : dates.slice(1))
            if (floorDates.model && floorDates.model.length === entries.length)
                return
            floorDates.model = entries
            floorDates.currentIndex = 0
        }

        function shownRowOf(r) {
            return { "deviceName": r[0], "ventilationDate": r[1], "ventilationTime": r[2],
                     "ventilationType": r[3], "ventilationMeanVolume": r[4],
                     "ventilationMeanFrequency": r[5], "ventilationIsFavorite": r[6],
                     "ventilationIsSelected": false, "ventilationIsDiagnostic": r[7],
                     "ventilationId": r[8] }
        }

        function emptyModels() {
            shownModel.clear()
            initialModel.clear()
            received = []
        }

        function appendReceived() {
            const rowList = received
            received = []
            shownModel.append(rowList.map(function(row) {
                return { "deviceName": row.deviceName, "ventilationDate": row.ventilationDate,
                         "ventilationTime": row.ventilationTime, "ventilationType": row.ventilationType,
                         "ventilationMeanVolume": row.ventilationMeanVolume,
                         "ventilationMeanFrequency": row.ventilationMeanFrequency,
                         "ventilationIsFavorite": row.ventilationIsFavorite, "ventilationIsSelected": false,
                         "ventilationIsDiagnostic": row.ventilationIsDiagnostic,
                         "ventilationId": row.ventilationId }
            }))
            initialModel.append(rowList)
            showPage(1)
        }

        function showRowAtTop(index) {
            floorView.positionViewAtIndex(index, ListView.SnapPosition)
        }

        function showPage(pageNumber) {
            const index = (pageNumber - 1) * perPage
            if (index < 0 || index >= shownModel.count)
                return
            if (floorView.contentY === floorView.originY + index * rowHeight)
                return
            floorView.positionViewAtIndex(index, ListView.SnapPosition)
        }

        // The lines, the selection reset and the length notice of one rebuild: a row of another
        // device than `device` is left out, none when it is empty.
        function rebuildWithoutModels(device) {
            floorController.resetSelectedVentilations()
            const rowList = rows
            let shown = 0
            for (let i = 0; i < rowList.length; ++i) {
                console.log("i = " + i)
                if (device !== "" && rowList[i][0] !== device) {
                    console.log("hide index " + i)
                    continue
                }
                console.log("show index " + i)
                ++shown
            }
            lengthNotice(shown, perPage)
        }

        function filterByDevice(device) {
            floorController.resetSelectedVentilations()
            const rowList = rows
            const shown = []
            for (let i = 0; i < rowList.length; ++i) {
                console.log("i = " + i)
                const r = rowList[i]
                if (r[0] !== device) {
                    console.log("hide index " + i)
                    continue
                }
                console.log("show index " + i)
                shown.push(shownRowOf(r))
            }
            shownModel.clear()
            shownModel.append(shown)
            lengthNotice(shownModel.count, perPage)
        }

        function showEveryRow() {
            shownModel.clear()
            shownModel.append(rows.map(shownRowOf))
            showPage(1)
        }

        function selectAll() {
            const rowList = rows
            for (let i = 0; i < shownModel.count; ++i) {
                shownModel.setProperty(i, "ventilationIsSelected", true)
                floorController.addVentilationId(rowList[i][8])
            }
        }

        function deselectAll() {
            floorController.resetSelectedVentilations()
            for (let i = 0; i < shownModel.count; ++i)
                shownModel.setProperty(i, "ventilationIsSelected", false)
        }

        function setFavourite(favorite) {
            shownModel.setProperty(0, "ventilationIsFavorite", favorite)
            initialModel.setProperty(0, "ventilationIsFavorite", favorite)
        }

        onLengthNotice: function(length, perPage) {
            const pages = Math.floor(length / perPage) + (length % perPage !== 0 ? 1 : 0)
            pageCount = pages > 0 ? pages : 1
            pageAsked(1)
        }
        onPageAsked: function(pageNumber) { showPage(pageNumber) }

        Connections {
            target: floorController
            function onRow(deviceName, ventilationDate, ventilationTime, ventilationType, ventilationMeanVolume,
                           ventilationMeanFrequency, ventilationIsFavorite, ventilationIsDiagnostic,
                           ventilationId) {
                floor.received.push({ "deviceName": deviceName, "ventilationDate": ventilationDate,
                                      "ventilationTime": ventilationTime, "ventilationType": ventilationType,
                                      "ventilationMeanVolume": ventilationMeanVolume,
                                      "ventilationMeanFrequency": ventilationMeanFrequency,
                                      "ventilationIsFavorite": ventilationIsFavorite,
                                      "ventilationIsDiagnostic": ventilationIsDiagnostic,
                                      "ventilationId": ventilationId })
                floor.lengthNotice(floor.received.length, floor.perPage)
            }
        }

        ListModel { id: shownModel }
        ListModel { id: initialModel }

        ComboBox {
            id: floorDates
            visible: false
            width: 150
            font.pointSize: 11
            currentIndex: -1
        }
    }

    // Placed over the list's view while a floor runs; the list's view is hidden then.
    ListView {
        id: floorView
        objectName: "floorView"
        visible: false
        z: 1
        clip: true
        interactive: false
        currentIndex: 0
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightFollowsCurrentItem: true
        model: shownModel
        delegate: VentilationCard {
            width: floorView.width
            height: floor.rowHeight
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
            lstvModel: shownModel
            listId: index
        }
    }
}
