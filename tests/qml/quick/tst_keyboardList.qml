import QtQuick
import QtTest
import content

// The ventilation list with the keyboard alone: Tab reaches the rows of the shown page only, in
// list order, and goes on from the last of them to the page buttons.
StandInWindow {
    id: window
    width: 1024

    Component {
        id: viewComponent
        VentilationsView {}
    }

    TestCase {
        name: "KeyboardList"
        when: windowShown

        property var view
        property var listView
        property var tools
        readonly property int rowCount: 20

        function init() {
            failOnWarning(/.?/)
            dokManager.clearCalls()
            dokManager.resetSelectedVentilations()
            view = createTemporaryObject(viewComponent, window)
            listView = findChild(view, "listView")
            tools = findChild(view, "ventilationsTools")
            verify(testEnvironment.waitForPolished(view), "the screen is laid out")
            dokManager.updateReinitFilters()
            dokManager.cleanVentilationsDisplay()
            for (let i = 0; i < rowCount; ++i)
                dokManager.addVentilationToQMLTree("A", "01/01/24", "10:30", "Continuous", "220", "20", false,
                                                   "Monitored", 1 + i)
            dokManager.updateDatesList(["01/01/24"])
            dokManager.updateDevicesList(["A"])
            dokManager.resetSelectedVentilations()
            tryCompare(listView, "count", rowCount)
            dokManager.clearCalls()
        }

        // Shows the page and waits until its first row's card stands at the view's top.
        function showPage(page) {
            tools.showPageNumber(page)
            const first = (page - 1) * 8
            tryVerify(function () {
                const card = listView.itemAtIndex(first)
                return card && card.y === listView.contentY
            }, 5000, "page " + page + " shown")
            verify(testEnvironment.waitForPolished(listView), "the rows are laid out")
        }

        // "box 3" or "star 3" for a row's box or star, the object name otherwise.
        function describe(item) {
            let card = item
            while (card && card.tileParity === undefined)
                card = card.parent
            if (!card)
                return item.objectName
            return (item.objectName === "rowCheckBox" ? "box " : "star ") + card.listId
        }

        // From the select-all box, Tab after Tab up to the first page button: what takes the focus,
        // each checked to lie inside the list's visible area, with Space pressed on it.
        function tabThroughRows() {
            findChild(view, "selectAllBox").forceActiveFocus(Qt.TabFocusReason)
            const first = findChild(tools, "buttonBegining1")
            const reached = []
            for (let i = 0; i < 2 * rowCount + 2; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = window.Window.activeFocusItem
                verify(focused, "something has the focus")
                if (focused === first)
                    return reached
                reached.push(describe(focused))
                const box = focused.mapToItem(listView, 0, 0)
                verify(box.y >= 0 && box.y + focused.height <= listView.height,
                       describe(focused) + " lies inside the list, at " + box.y)
                keyClick(Qt.Key_Space)
            }
            fail("Tab did not reach the page buttons: " + JSON.stringify(reached))
            return reached
        }

        function test_tabReachesTheShownRows_data() {
            return [
                { tag: "page 1", pages: [1], first: 0, count: 8 },
                { tag: "page 2", pages: [2], first: 8, count: 8 },
                { tag: "last page", pages: [3], first: 16, count: 4 },
                { tag: "page 1 after page 2", pages: [2, 1], first: 0, count: 8 },
                { tag: "page 2 after the last", pages: [3, 2], first: 8, count: 8 },
                { tag: "page 1 after the last", pages: [3, 1], first: 0, count: 8 },
            ]
        }

        function test_tabReachesTheShownRows(data) {
            for (const page of data.pages)
                showPage(page)
            const expected = []
            const ids = []
            for (let row = data.first; row < data.first + data.count; ++row) {
                expected.push("box " + row, "star " + row)
                ids.push(1 + row)
            }
            compare(tabThroughRows(), expected)
            // Space checked and starred the rows of the page, and only them.
            compare(dokManager.selectedIds(), ids)
            const starred = dokManager.calls().filter(call => call.name === "updateFavorite")
            compare(starred.map(call => call.arguments), ids.map(id => [id, true]))
            for (let row = 0; row < rowCount; ++row) {
                const shown = row >= data.first && row < data.first + data.count
                compare(listView.model.get(row).ventilationIsSelected, shown, "row " + row + " checked")
                compare(listView.model.get(row).ventilationIsFavorite, shown, "row " + row + " starred")
            }
        }

        // A row that leaves the view takes the focus with it: Space then changes no row.
        function test_aRowLeavingTheViewGivesUpTheFocus_data() {
            return [
                { tag: "box", tabs: 1 },
                { tag: "star", tabs: 2 },
            ]
        }

        function test_aRowLeavingTheViewGivesUpTheFocus(data) {
            showPage(1)
            findChild(view, "selectAllBox").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < data.tabs; ++i)
                keyClick(Qt.Key_Tab)
            compare(describe(window.Window.activeFocusItem), data.tag + " 0")
            showPage(2)
            verify(describe(window.Window.activeFocusItem) !== data.tag + " 0", "the row keeps no focus")
            keyClick(Qt.Key_Space)
            compare(dokManager.selectedIds(), [])
            compare(dokManager.callNames().indexOf("updateFavorite"), -1)
            // Tab starts again at the top of the shown page's rows.
            findChild(view, "selectAllBox").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(describe(window.Window.activeFocusItem), "box 8")
        }
    }
}
