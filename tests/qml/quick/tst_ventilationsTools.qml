import QtQuick
import QtTest
import content

// The paging bar: page count, the five numbered buttons and the Delete and Export buttons.
StandInWindow {
    id: window
    width: 1024

    Item {
        id: fakeList
        signal asktoUpdateLength(var length, var ventilationsPerPage)
    }

    Component {
        id: toolsComponent
        VentilationsTools {
            height: 96
            ventListParent: fakeList
        }
    }

    SignalSpy {
        id: pageSpy
        signalName: "asktoChangePage"
    }

    TestCase {
        name: "VentilationsTools"
        when: windowShown

        property var tools

        function init() {
            failOnWarning(/.?/)
            tools = createTemporaryObject(toolsComponent, window)
            pageSpy.target = tools
            pageSpy.clear()
        }

        function button(name) {
            return findChild(tools, name)
        }

        // The numbers on button1 to button5 of the visible buttons, and the marked one.
        function shownNumbers() {
            const numbers = []
            for (let k = 1; k <= 5; ++k) {
                const b = button("button" + k)
                if (b.visible)
                    numbers.push(b.selected ? "[" + b.label + "]" : b.label)
            }
            return numbers.join(" ")
        }

        // The rows place their buttons before the next frame; a user clicks after it.
        function click(name) {
            button("pageButtons").forceLayout()
            const b = button(name)
            verify(b.visible, name + " is visible")
            mouseClick(b)
        }

        function test_beforeTheFirstNotice() {
            compare(shownNumbers(), "1")
            verify(button("buttonBegining1").visible)
            verify(button("buttonEnd").visible)
            compare(button("buttonBegining1").label, "<<")
            compare(button("buttonEnd").label, ">>")
            compare(tools.numberOfPage, 1)
        }

        function test_pageCount_data() {
            return [
                { tag: "no rows", length: 0, perPage: 8, pages: 1, shown: "[1]" },
                { tag: "one full page", length: 8, perPage: 8, pages: 1, shown: "[1]" },
                { tag: "one row more", length: 9, perPage: 8, pages: 2, shown: "[1] 2" },
                { tag: "five full pages", length: 40, perPage: 8, pages: 5, shown: "[1] 2 3 4 5" },
                { tag: "41 rows", length: 41, perPage: 8, pages: 6, shown: "[1] 2 3 4 5" },
                { tag: "17 rows", length: 17, perPage: 8, pages: 3, shown: "[1] 2 3" },
                { tag: "no rows per page", length: 41, perPage: 0, pages: 1, shown: "[1]" },
                { tag: "negative rows per page", length: 41, perPage: -8, pages: 1, shown: "[1]" },
                { tag: "one row per page", length: 3, perPage: 1, pages: 3, shown: "[1] 2 3" }
            ]
        }

        function test_pageCount(data) {
            fakeList.asktoUpdateLength(data.length, data.perPage)
            compare(tools.listLength, data.length)
            compare(tools.numberOfPage, data.pages)
            compare(button("buttonEnd").value, data.pages)
            compare(shownNumbers(), data.shown)
            compare(pageSpy.count, 1)
            compare(pageSpy.signalArguments[0][0], 1)
        }

        function test_noRowsBothArrowsLeadToPageOne() {
            fakeList.asktoUpdateLength(0, 8)
            click("buttonEnd")
            click("buttonBegining1")
            compare(pageSpy.signalArguments.map(a => a[0]), [1, 1, 1])
            compare(shownNumbers(), "[1]")
        }

        // Each step clicks a button and expects the five numbers with the marked one.
        function test_walk_data() {
            return [
                { tag: "40 rows", length: 40, perPage: 8, steps: [
                        ["buttonEnd", "1 2 3 4 [5]", 5],
                        ["button4", "1 2 3 [4] 5", 4]] },
                { tag: "41 rows", length: 41, perPage: 8, steps: [
                        ["button4", "2 3 [4] 5 6", 4],
                        ["button4", "2 3 4 [5] 6", 5],
                        ["buttonEnd", "2 3 4 5 [6]", 6],
                        ["buttonBegining1", "[1] 2 3 4 5", 1]] },
                { tag: "4 pages", length: 32, perPage: 8, steps: [
                        ["button4", "1 2 3 [4]", 4],
                        ["button1", "[1] 2 3 4", 1]] },
                { tag: "100 pages", length: 1000, perPage: 10, steps: [
                        ["button4", "2 3 [4] 5 6", 4],
                        ["button5", "4 5 [6] 7 8", 6],
                        ["buttonEnd", "96 97 98 99 [100]", 100],
                        ["button3", "96 97 [98] 99 100", 98],
                        ["button2", "95 96 [97] 98 99", 97],
                        ["button4", "96 97 [98] 99 100", 98],
                        ["button1", "94 95 [96] 97 98", 96],
                        ["buttonBegining1", "[1] 2 3 4 5", 1]] }
            ]
        }

        function test_walk(data) {
            fakeList.asktoUpdateLength(data.length, data.perPage)
            for (const [name, numbers, page] of data.steps) {
                pageSpy.clear()
                click(name)
                compare(shownNumbers(), numbers, "after " + name)
                compare(pageSpy.count, 1)
                compare(pageSpy.signalArguments[0][0], page)
            }
        }

        function test_walkOf100PagesFrom48To52() {
            fakeList.asktoUpdateLength(1000, 10)
            tools.showPageNumber(50)
            compare(shownNumbers(), "48 49 [50] 51 52")
            click("button5")
            compare(shownNumbers(), "50 51 [52] 53 54")
        }

        function test_everyNoticeReturnsToPageOne() {
            fakeList.asktoUpdateLength(41, 8)
            click("buttonEnd")
            fakeList.asktoUpdateLength(42, 8)
            compare(shownNumbers(), "[1] 2 3 4 5")
            compare(pageSpy.signalArguments[pageSpy.count - 1][0], 1)
            fakeList.asktoUpdateLength(5, 8)
            compare(shownNumbers(), "[1]")
            compare(tools.numberOfPage, 1)
        }

        function test_actionButtons_data() {
            return [
                { tag: "Delete", name: "buttonDelete", label: "Delete", line: "Clicked delete", removes: 1, exports: 0 },
                { tag: "Export", name: "buttonExport", label: "Export", line: "Clicked export", removes: 0, exports: 1 }
            ]
        }

        function test_actionButtons(data) {
            removeRequests = 0
            exportRequests = 0
            testEnvironment.clearLog()
            compare(button(data.name).contentItem.text, data.label)
            click(data.name)
            compare(testEnvironment.logLines, [data.line])
            compare(removeRequests, data.removes)
            compare(exportRequests, data.exports)
        }

        function test_layout() {
            compare(tools.width, window.width)
            const first = button("buttonBegining1").mapToItem(tools, 0, 0)
            compare(first.x, 20)
            compare(first.y, 0)
            const exportButton = button("buttonExport")
            const deleteButton = button("buttonDelete")
            const exportAt = exportButton.mapToItem(tools, 0, 0)
            compare(exportAt.x + exportButton.width, tools.width - 30)
            compare(exportAt.y, 0)
            compare(exportAt.x - deleteButton.mapToItem(tools, 0, 0).x, 120)
            compare([deleteButton.width, deleteButton.height], [100, 40])
            compare(deleteButton.background.color, Qt.color("#CA151A"))
            compare(exportButton.background.color, Qt.color("#253081"))
        }

        function test_hiddenButtonsTakeNoRoom() {
            fakeList.asktoUpdateLength(16, 8)
            button("pageButtons").forceLayout()
            const end = button("buttonEnd").mapToItem(tools, 0, 0)
            compare(end.x, 20 + 3 * 50)
        }

        function test_markedButtonBorder() {
            fakeList.asktoUpdateLength(16, 8)
            compare(button("button1").background.border.width, 2)
            compare(button("button1").background.border.color, Qt.color("black"))
            compare(button("button2").background.border.width, 1)
            compare(button("button2").background.border.color, Qt.color("gray"))
        }
    }
}
