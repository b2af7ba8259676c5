import QtQuick
import QtTest
import content

// The list with its tools bar: both models, the filter rule, rows per page, page positioning,
// the selection kept with the controller and the favourite stars.
StandInWindow {
    id: window
    width: 1024

    Component {
        id: screenComponent
        Column {
            property alias list: list
            property alias tools: tools
            width: window.width
            height: window.height
            VentilationsList {
                id: list
                width: parent.width * 0.9
                height: parent.height * 0.7
                ventToolParent: tools
            }
            VentilationsTools {
                id: tools
                height: parent.height * 0.12
                ventListParent: list
            }
        }
    }

    SignalSpy {
        id: lengthSpy
        signalName: "asktoUpdateLength"
    }

    TestCase {
        name: "VentilationsList"
        when: windowShown

        property var screen
        property var list
        property var tools
        property var view

        function init() {
            failOnWarning(/.?/)
            window.height = 800
            dokManager.clearCalls()
            dokManager.resetReturnValues()
            dokManager.resetSelectedVentilations()
            screen = createTemporaryObject(screenComponent, window)
            list = screen.list
            tools = screen.tools
            view = findChild(list, "listView")
            lengthSpy.target = list
            lengthSpy.clear()
        }

        // Row i: id 100 + i; devices A and B alternate; two dates; types and modes in turns;
        // every third row a favourite.
        function rowOf(i) {
            return {
                deviceName: i % 2 === 0 ? "A" : "B",
                ventilationDate: i < 10 ? "05/03/24" : "04/03/24",
                ventilationTime: "14:" + (10 + i),
                ventilationType: ["Continuous", "30:2", "NA"][i % 3],
                ventilationMeanVolume: "" + (400 + i),
                ventilationMeanFrequency: "" + (10 + i),
                ventilationIsFavorite: i % 3 === 0,
                ventilationIsDiagnostic: i % 4 === 3 ? "Diagnostic" : "Monitored",
                ventilationId: 100 + i
            }
        }

        function addRow(r) {
            dokManager.addVentilationToQMLTree(r.deviceName, r.ventilationDate, r.ventilationTime,
                                               r.ventilationType, r.ventilationMeanVolume,
                                               r.ventilationMeanFrequency, r.ventilationIsFavorite,
                                               r.ventilationIsDiagnostic, r.ventilationId)
        }

        function addRows(n) {
            for (let i = 0; i < n; ++i)
                addRow(rowOf(i))
        }

        function shownModel() {
            return view.model
        }

        function shownIds() {
            const ids = []
            for (let i = 0; i < view.model.count; ++i)
                ids.push(view.model.get(i).ventilationId)
            return ids
        }

        function selectedRows() {
            const ids = []
            for (let i = 0; i < view.model.count; ++i) {
                if (view.model.get(i).ventilationIsSelected)
                    ids.push(view.model.get(i).ventilationId)
            }
            return ids
        }

        // The controller's selection holds exactly the checked rows of the shown list.
        function verifySelectionInvariant(message) {
            compare(dokManager.selectedIds().slice().sort(), selectedRows().sort(), message)
        }

        // The cards in view, top to bottom, as their row indexes, once the view has laid them out
        // as it does before the next frame.
        function cardsInView() {
            view.forceLayout()
            const indexes = []
            for (let i = 0; i < view.model.count; ++i) {
                const item = view.itemAtIndex(i)
                if (!item || !item.visible)
                    continue
                const top = item.y - view.contentY
                if (top >= 0 && top < view.height)
                    indexes.push(i)
            }
            return indexes
        }

        function cardAt(i) {
            view.forceLayout()
            return view.itemAtIndex(i)
        }

        function checkBoxOf(i) {
            return findChild(cardAt(i), "rowCheckBox")
        }

        function selectAllBox() {
            return findChild(list, "selectAllBox")
        }

        // The bar places its buttons before the next frame; a user clicks after it.
        function clickPage(name) {
            findChild(tools, "pageButtons").forceLayout()
            mouseClick(findChild(tools, name))
        }

        function test_rowsReachBothModelsAndTheTools() {
            addRows(3)
            compare(list.initialList.count, 3)
            compare(view.model.count, 3)
            compare(lengthSpy.signalArguments.map(a => a[0]), [1, 2, 3])
            compare(lengthSpy.signalArguments[2][1], 8)
            const row = view.model.get(1)
            const expected = rowOf(1)
            for (const role in expected)
                compare(row[role], expected[role], role)
            compare(row.ventilationIsSelected, false)
            compare(list.initialList.get(1).ventilationId, 101)
        }

        function test_clearEmptiesBothModelsAndTellsNobody() {
            addRows(3)
            lengthSpy.clear()
            dokManager.cleanVentilationsDisplay()
            compare(list.initialList.count, 0)
            compare(view.model.count, 0)
            compare(lengthSpy.count, 0)
        }

        // The rows after a clear are those of a refresh: both models hold them once the dates list
        // has come, or when the event loop runs again, each row with its length notice.
        function test_rowsOfARefresh_data() {
            return [
                { tag: "ended by the dates list", datesList: true },
                { tag: "no dates list", datesList: false }
            ]
        }

        function test_rowsOfARefresh(data) {
            addRows(20)
            clickPage("button3")
            tryCompare(view, "contentY", 16 * 60)
            dokManager.cleanVentilationsDisplay()
            lengthSpy.clear()
            addRows(20)
            if (data.datesList) {
                dokManager.updateDatesList(["05/03/24", "04/03/24"])
                compare(view.model.count, 20)
            }
            tryCompare(view.model, "count", 20)
            compare(shownIds(), Array.from({ length: 20 }, (_, i) => 100 + i))
            compare(list.initialList.count, 20)
            compare(list.initialList.get(19).ventilationId, 119)
            compare(lengthSpy.signalArguments.map(a => a[0]), Array.from({ length: 20 }, (_, i) => i + 1))
            compare(cardsInView(), [0, 1, 2, 3, 4, 5, 6, 7])
            verify(findChild(tools, "button1").selected)
        }

        // A filter, a select-all or a new height during a refresh sees every row received so far.
        function test_workDuringARefreshSeesItsRows() {
            dokManager.cleanVentilationsDisplay()
            addRows(20)
            list.filterByDevice("B")
            compare(shownIds(), [101, 103, 105, 107, 109, 111, 113, 115, 117, 119])
            dokManager.cleanVentilationsDisplay()
            addRows(20)
            list.selectAllVentilations()
            compare(dokManager.getVentilationNumberSelected(), 20)
            compare(selectedRows().length, 20)
            dokManager.cleanVentilationsDisplay()
            addRows(20)
            lengthSpy.clear()
            window.height = 1000
            compare(lengthSpy.signalArguments.map(a => [a[0], a[1]]), [[20, 10]])
            compare(view.model.count, 20)
        }

        function test_filters_data() {
            // Rows 0..19 (see rowOf).
            return [
                { tag: "nothing chosen", filters: {}, ids: "all" },
                { tag: "all texts at All", filters: { date: "All", device: "All", type: "All", mode: "All" },
                    ids: "all" },
                { tag: "date", filters: { date: "05/03/24" }, ids: [100, 101, 102, 103, 104, 105, 106, 107, 108, 109] },
                { tag: "date and device", filters: { date: "05/03/24", device: "B" }, ids: [101, 103, 105, 107, 109] },
                { tag: "device and type", filters: { device: "A", type: "30:2" }, ids: [104, 110, 116] },
                { tag: "mode", filters: { mode: "Diagnostic" }, ids: [103, 107, 111, 115, 119] },
                { tag: "favourites", filters: { fav: true }, ids: [100, 103, 106, 109, 112, 115, 118] },
                { tag: "favourites, mode and date", filters: { fav: true, mode: "Diagnostic", date: "04/03/24" },
                    ids: [115] },
                { tag: "a date that matches nothing", filters: { date: "01/01/99" }, ids: [] },
                { tag: "same day a year before", extra: [{ ventilationDate: "05/03/23", ventilationId: 200 }],
                    filters: { date: "05/03/24" }, ids: [100, 101, 102, 103, 104, 105, 106, 107, 108, 109] },
                { tag: "same day a year after", extra: [{ ventilationDate: "05/03/25", ventilationId: 200 }],
                    filters: { date: "05/03/25" }, ids: [200] },
                { tag: "case counts", filters: { device: "a" }, ids: [] },
                { tag: "mode in lower case", filters: { mode: "diagnostic" }, ids: [] }
            ]
        }

        function test_filters(data) {
            addRows(20)
            // Rows like row 0 but for the roles given.
            const extra = data.extra || []
            for (const roles of extra)
                addRow(Object.assign(rowOf(0), roles))
            const f = data.filters
            if (f.date !== undefined) list.filterByDate(f.date)
            if (f.device !== undefined) list.filterByDevice(f.device)
            if (f.type !== undefined) list.filterByVentilationType(f.type)
            if (f.mode !== undefined) list.filterByDiagnostic(f.mode)
            if (f.fav !== undefined) list.filterByFav(f.fav)
            const expected = data.ids === "all" ? Array.from({ length: 20 }, (_, i) => 100 + i) : data.ids
            compare(shownIds(), expected)
            compare(list.initialList.count, 20 + extra.length)
            const last = lengthSpy.signalArguments[lengthSpy.count - 1]
            compare(last[0], expected.length)
            compare(tools.numberOfPage, Math.max(1, Math.ceil(expected.length / 8)))
        }

        function test_filterOffAgainShowsEveryRow() {
            addRows(20)
            list.filterByDevice("B")
            list.filterByFav(true)
            compare(shownIds(), [103, 109, 115])
            list.filterByDevice("")
            list.filterByFav(false)
            compare(view.model.count, 20)
        }

        function test_rebuildLogsTwoLinesPerRow() {
            addRows(3)
            testEnvironment.clearLog()
            list.filterByDevice("A")
            compare(testEnvironment.logLines, ["i = 0", "show index 0", "i = 1", "hide index 1", "i = 2",
                                               "show index 2"])
        }

        function test_rowsPerPage_data() {
            return [
                { tag: "800 px", height: 800, perPage: 8 },
                { tag: "1000 px", height: 1000, perPage: 10 },
                { tag: "1100 px", height: 1100, perPage: 11 },
                { tag: "190 px", height: 190, perPage: 1 },
                { tag: "100 px", height: 100, perPage: 1 }
            ]
        }

        function test_rowsPerPage(data) {
            addRows(41)
            window.height = 1200
            lengthSpy.clear()
            window.height = data.height
            compare(list.ventilationsPerPage, data.perPage)
            compare(view.height, data.perPage * 60)
            compare(lengthSpy.count, 1)
            compare([lengthSpy.signalArguments[0][0], lengthSpy.signalArguments[0][1]], [41, data.perPage])
            compare(tools.numberOfPage, Math.ceil(41 / data.perPage))
        }

        function test_rowsPerPageAtStart() {
            compare(list.ventilationsPerPage, 8)
            compare(view.height, 480)
        }

        function test_heightChangeReturnsToPageOne() {
            addRows(41)
            clickPage("buttonEnd")
            tryCompare(view, "contentY", 40 * 60)
            lengthSpy.clear()
            window.height = 801
            compare(list.ventilationsPerPage, 8)
            compare(lengthSpy.count, 1)
            compare(view.contentY, 0)
            verify(findChild(tools, "button1").selected)
        }

        function test_pages_data() {
            return [
                { tag: "page 2 of 41 rows", rows: 41, button: "button2", first: 8, shown: [8, 9, 10, 11, 12, 13, 14, 15] },
                { tag: "last page of 41 rows", rows: 41, button: "buttonEnd", first: 40, shown: [40] },
                { tag: "page 3 of 17 rows", rows: 17, button: "button3", first: 16, shown: [16] },
                { tag: "last page of 16 rows", rows: 16, button: "buttonEnd", first: 8, shown: [8, 9, 10, 11, 12, 13, 14, 15] }
            ]
        }

        function test_pages(data) {
            addRows(data.rows)
            compare(cardsInView(), [0, 1, 2, 3, 4, 5, 6, 7])
            clickPage(data.button)
            tryCompare(view, "contentY", data.first * 60)
            tryVerify(() => cardsInView().join(" ") === data.shown.join(" "), 5000, "rows in view")
            clickPage("buttonBegining1")
            tryCompare(view, "contentY", 0)
        }

        function test_emptyListDoesNotMove() {
            tools.showPageNumber(3)
            compare(view.contentY, 0)
            compare(view.model.count, 0)
        }

        function test_rowColours_data() {
            return [
                { tag: "8 per page", height: 800, index: 8, colour: "#ffffff" },
                { tag: "9 per page", height: 920, index: 9, colour: "#30696969" }
            ]
        }

        function test_rowColours(data) {
            addRows(20)
            window.height = data.height
            compare(findChild(cardAt(0), "tile").color, Qt.color("#ffffff"))
            compare(findChild(cardAt(1), "tile").color, Qt.color("#30696969"))
            clickPage("button2")
            tryVerify(() => cardAt(data.index) && cardsInView()[0] === data.index)
            compare(findChild(cardAt(data.index), "tile").color, Qt.color(data.colour))
            compare(findChild(cardAt(data.index), "tile").border.color, Qt.color("#69696969"))
        }

        function test_selectAllCoversEveryPage() {
            addRows(20)
            mouseClick(selectAllBox())
            verify(selectAllBox().checked)
            compare(dokManager.getVentilationNumberSelected(), 20)
            verifySelectionInvariant("after select-all")
            clickPage("button3")
            tryVerify(() => cardsInView().join(" ") === "16 17 18 19", 5000, "rows of page 3")
            for (let i = 16; i < 20; ++i)
                verify(checkBoxOf(i).checked, "row " + i)
        }

        function test_uncheckOneAfterSelectAll() {
            addRows(20)
            mouseClick(selectAllBox())
            mouseClick(checkBoxOf(2))
            compare(dokManager.getVentilationNumberSelected(), 19)
            verify(selectAllBox().checked)
            verify(!checkBoxOf(2).checked)
            verifySelectionInvariant("one unchecked")
            mouseClick(selectAllBox())
            verify(!selectAllBox().checked)
            compare(dokManager.getVentilationNumberSelected(), 0)
            verifySelectionInvariant("header unchecked")
            mouseClick(selectAllBox())
            compare(dokManager.getVentilationNumberSelected(), 20)
            verifySelectionInvariant("selected again")
        }

        function test_rowCheckedThenSelectAllKeepsItOnce() {
            addRows(20)
            mouseClick(checkBoxOf(1))
            mouseClick(selectAllBox())
            compare(dokManager.getVentilationNumberSelected(), 20)
            compare(dokManager.selectedIds().filter(id => id === 101).length, 1)
        }

        function test_rowBoxLogsAndCalls() {
            addRows(3)
            testEnvironment.clearLog()
            mouseClick(checkBoxOf(1))
            mouseClick(checkBoxOf(1))
            compare(testEnvironment.logLines, ["Clicked 101", "Checked", "Clicked 101", "Unchecked"])
            compare(dokManager.callsOf("addVentilationId"), [[101]])
            compare(dokManager.callsOf("removeVentilationId"), [[101]])
        }

        function test_checkedRowsSurviveAPageChange() {
            addRows(20)
            mouseClick(checkBoxOf(0))
            mouseClick(checkBoxOf(5))
            clickPage("button2")
            tryCompare(view, "contentY", 8 * 60)
            mouseClick(checkBoxOf(9))
            clickPage("button1")
            tryCompare(view, "contentY", 0)
            tryVerify(() => checkBoxOf(0) && checkBoxOf(0).checked)
            verify(checkBoxOf(5).checked)
            verify(!checkBoxOf(1).checked)
            compare(selectedRows(), [100, 105, 109])
            verifySelectionInvariant("after going back")
        }

        function test_rebuildUnchecksEverything_data() {
            return [
                { tag: "All", rebuild: () => list.filterByDate("All") },
                { tag: "a date", rebuild: () => list.filterByDate("05/03/24") },
                { tag: "favourites", rebuild: () => list.filterByFav(true) },
                { tag: "reload", rebuild: () => list.reloadVentilationsWithFilters() }
            ]
        }

        function test_rebuildUnchecksEverything(data) {
            addRows(20)
            mouseClick(selectAllBox())
            mouseClick(checkBoxOf(3))
            dokManager.clearCalls()
            data.rebuild()
            verify(!selectAllBox().checked)
            compare(selectedRows(), [])
            compare(dokManager.getVentilationNumberSelected(), 0)
            compare(dokManager.callCount("resetSelectedVentilations"), 1)
            verify(!checkBoxOf(0).checked)
            mouseClick(checkBoxOf(0))
            verifySelectionInvariant("a row checked after the rebuild")
        }

        // The controller's refresh in the order it emits; with the filters already at rest
        // nothing in it rebuilds the shown list.
        function refresh(rows) {
            dokManager.updateReinitFilters()
            dokManager.cleanVentilationsDisplay()
            addRows(rows)
            dokManager.updateDatesList(["05/03/24"])
            dokManager.updateDevicesList(["A", "B"])
            dokManager.resetSelectedVentilations()
        }

        // An empty download refreshes the list without a rebuild: the header box does not stay
        // checked over a selection that the refresh has emptied.
        function test_refreshWithoutRebuildUnchecksTheHeader_data() {
            return [
                { tag: "same rows", rows: 3 },
                { tag: "no row left", rows: 0 }
            ]
        }

        function test_refreshWithoutRebuildUnchecksTheHeader(data) {
            addRows(3)
            mouseClick(selectAllBox())
            verify(selectAllBox().checked)
            compare(dokManager.getVentilationNumberSelected(), 3)
            refresh(data.rows)
            verify(!selectAllBox().checked)
            compare(selectedRows(), [])
            compare(dokManager.getVentilationNumberSelected(), 0)
            if (data.rows > 0) {
                mouseClick(selectAllBox())
                compare(dokManager.getVentilationNumberSelected(), data.rows)
            }
        }

        function test_uncheckAllOfTheMainWindow() {
            addRows(20)
            mouseClick(selectAllBox())
            clickPage("button2")
            window.uncheckAll()
            verify(!selectAllBox().checked)
            compare(selectedRows(), [])
            compare(dokManager.getVentilationNumberSelected(), 0)
            tryVerify(() => checkBoxOf(8) && !checkBoxOf(8).checked)
            mouseClick(selectAllBox())
            compare(dokManager.getVentilationNumberSelected(), 20)
        }

        function test_headerDoesNotFollowTheRows() {
            addRows(2)
            mouseClick(checkBoxOf(0))
            mouseClick(checkBoxOf(1))
            verify(!selectAllBox().checked)
            verifySelectionInvariant("both checked one by one")
        }

        function starOf(i) {
            return findChild(cardAt(i), "starImage").parent
        }

        function favouriteIds(model) {
            const ids = []
            for (let i = 0; i < model.count; ++i) {
                if (model.get(i).ventilationIsFavorite)
                    ids.push(model.get(i).ventilationId)
            }
            return ids
        }

        function test_starWritesBothModelsAndTheDatabase() {
            addRows(3)
            const star = starOf(1)
            mouseClick(star)
            verify(star.isFavorite)
            compare(findChild(cardAt(1), "starImage").source.toString(), "qrc:content/images/star_black_fill.png")
            compare(view.model.get(1).ventilationIsFavorite, true)
            compare(list.initialList.get(1).ventilationIsFavorite, true)
            mouseClick(star)
            compare(findChild(cardAt(1), "starImage").source.toString(), "qrc:content/images/star_black.png")
            compare(favouriteIds(view.model), [100])
            compare(favouriteIds(list.initialList), [100])
            compare(dokManager.callsOf("updateFavorite"), [[101, true], [101, false]])
        }

        // A flag the database refuses stays as stored: on screen and in both models.
        function test_refusedStarStaysAsStored() {
            addRows(3)
            dokManager.setReturnValue("updateFavorite", false)
            const star = starOf(1)
            mouseClick(star)
            compare(dokManager.callsOf("updateFavorite"), [[101, true]])
            verify(!star.isFavorite)
            compare(findChild(cardAt(1), "starImage").source.toString(), "qrc:content/images/star_black.png")
            compare(favouriteIds(view.model), [100])
            compare(favouriteIds(list.initialList), [100])
        }

        function test_starUnderAFilterChangesThatVentilationAlone() {
            addRows(20)
            list.filterByDevice("A")
            compare(view.model.get(1).ventilationId, 102)
            mouseClick(starOf(1))
            compare(dokManager.callsOf("updateFavorite"), [[102, true]])
            list.filterByDevice("All")
            compare(favouriteIds(list.initialList), [100, 102, 103, 106, 109, 112, 115, 118])
            compare(favouriteIds(view.model), [100, 102, 103, 106, 109, 112, 115, 118])
        }

        // The rows of the next refresh come in another order: the star still changes its own row.
        function test_starAfterARefreshChangesItsOwnRow() {
            addRows(20)
            dokManager.cleanVentilationsDisplay()
            for (let i = 19; i >= 0; --i)
                addRow(rowOf(i))
            dokManager.updateDatesList(["04/03/24", "05/03/24"])
            list.filterByDevice("B")
            compare(view.model.get(1).ventilationId, 117)
            mouseClick(starOf(1))
            compare(dokManager.callsOf("updateFavorite"), [[117, true]])
            list.filterByDevice("")
            compare(favouriteIds(list.initialList), [118, 117, 115, 112, 109, 106, 103, 100])
            compare(favouriteIds(view.model), [118, 117, 115, 112, 109, 106, 103, 100])
        }

        // The newest row comes first and has the largest id, the first that the list has seen.
        function test_starOfTheNewestRow_data() {
            return [
                { tag: "rows of a refresh", refresh: true },
                { tag: "rows one by one", refresh: false }
            ]
        }

        function test_starOfTheNewestRow(data) {
            if (data.refresh)
                dokManager.cleanVentilationsDisplay()
            for (let i = 4; i >= 0; --i)
                addRow(rowOf(i))
            if (data.refresh)
                dokManager.updateDatesList(["05/03/24"])
            compare(view.model.get(0).ventilationId, 104)
            mouseClick(starOf(0))
            compare(list.initialList.get(0).ventilationIsFavorite, true)
            list.filterByFav(true)
            compare(shownIds(), [104, 103, 100])
        }

        function test_onlyFavouritesKeepsAnUnstarredRowUntilTheRebuild() {
            addRows(20)
            list.filterByFav(true)
            compare(shownIds(), [100, 103, 106, 109, 112, 115, 118])
            mouseClick(starOf(1))
            compare(shownIds(), [100, 103, 106, 109, 112, 115, 118])
            verify(!starOf(1).isFavorite)
            list.filterByDate("")
            compare(shownIds(), [100, 106, 109, 112, 115, 118])
        }

        function test_starDoesNotBringHiddenRowsIn() {
            addRows(4)
            list.filterByFav(true)
            compare(shownIds(), [100, 103])
            mouseClick(starOf(0))
            mouseClick(starOf(0))
            compare(shownIds(), [100, 103])
        }
    }
}
