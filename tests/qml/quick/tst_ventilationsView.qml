import QtQuick
import QtTest
import content

// The whole ventilation screen driven by the controller's refresh signals.
StandInWindow {
    id: window
    width: 1024

    Component {
        id: viewComponent
        VentilationsView {}
    }

    TestCase {
        id: viewTest
        name: "VentilationsView"
        when: windowShown

        property var view
        property var list
        property var listView
        property var tools

        function init() {
            failOnWarning(/.?/)
            dokManager.clearCalls()
            dokManager.resetSelectedVentilations()
            view = createTemporaryObject(viewComponent, window)
            list = findChild(view, "ventilationsList")
            listView = findChild(list, "listView")
            tools = findChild(view, "ventilationsTools")
            verify(testEnvironment.waitForPolished(view), "the screen is laid out")
        }

        function combo(name) {
            return findChild(view, name)
        }

        // Rows: id 1 + i, devices "A"/"B" in turns, dates "02/01/24" for the first half.
        function refresh(count) {
            dokManager.updateReinitFilters()
            dokManager.cleanVentilationsDisplay()
            const dates = []
            const devices = []
            for (let i = 0; i < count; ++i) {
                const date = i < count / 2 ? "02/01/24" : "01/01/24"
                const device = i % 2 === 0 ? "A" : "B"
                dokManager.addVentilationToQMLTree(device, date, "10:30", "Continuous", "220", "20", i === 1,
                                                   "Monitored", 1 + i)
                if (dates.indexOf(date) < 0) dates.push(date)
                if (devices.indexOf(device) < 0) devices.push(device)
            }
            dokManager.updateDatesList(dates)
            dokManager.updateDevicesList(devices)
            dokManager.resetSelectedVentilations()
        }

        function shownCount() {
            return listView.model.count
        }

        function verifyRefreshed(count) {
            compare(list.initialList.count, count)
            compare(shownCount(), count)
            for (const name of ["comboBoxDateFilter", "comboBoxDeviceFilter", "comboBoxVentilationTypeFilter",
                                "comboBoxVentilationDiagnosticFilter"])
                compare(combo(name).displayText, "All", name)
            verify(!findChild(view, "switchFav").checked)
            compare(tools.numberOfPage, Math.max(1, Math.ceil(count / 8)))
            verify(findChild(tools, "button1").selected)
            compare(listView.contentY, 0)
            verify(!findChild(view, "selectAllBox").checked)
            compare(dokManager.getVentilationNumberSelected(), 0)
        }

        function test_layoutAtTheMinimumWindow() {
            compare([view.width, view.height], [1024, 800])
            const at = (item) => item.mapToItem(view, 0, 0)
            compare(list.width, 1024 * 0.9)
            compare(list.height, 800 * 0.7)
            fuzzyCompare(at(list).x, 1024 * 0.05, 1)
            compare(at(list).y, 15 + 800 * 0.19 + 10)
            compare(at(tools).x, 0)
            compare(tools.width, 1024)
            compare(at(tools).y, 15 + 800 * 0.19 + 10 + 560 + 10)
            // The buttons hang from the top of the bar and stay in the window.
            for (const name of ["buttonBegining1", "buttonEnd", "buttonDelete", "buttonExport"]) {
                const button = findChild(tools, name)
                verify(at(button).y + button.height <= 800, name)
            }
        }

        function test_emptyDatabase() {
            refresh(0)
            verifyRefreshed(0)
            compare(combo("comboBoxDateFilter").count, 1)
            compare(combo("comboBoxDeviceFilter").count, 1)
            compare(findChild(tools, "button2").visible, false)
        }

        function test_refreshShowsEveryRowOnPageOne() {
            refresh(41)
            verifyRefreshed(41)
            compare(combo("comboBoxDateFilter").count, 3)
            compare(listView.model.get(0).ventilationId, 1)
            compare(listView.model.get(40).ventilationId, 41)
        }

        function test_refreshUnderFiltersAndSelection() {
            refresh(20)
            combo("comboBoxDateFilter").currentIndex = 1
            combo("comboBoxVentilationTypeFilter").currentIndex = 1
            mouseClick(findChild(view, "switchFav"))
            compare(shownCount(), 1)
            mouseClick(findChild(view, "selectAllBox"))
            compare(dokManager.getVentilationNumberSelected(), 1)
            mouseClick(findChild(tools, "buttonEnd"))
            refresh(30)
            verifyRefreshed(30)
        }

        // A rebuild writes "i = 0" first; the rows of a refresh come in without one.
        function rebuildsDuring(work) {
            testEnvironment.clearLog()
            work()
            return testEnvironment.logLines.filter(line => line === "i = 0").length
        }

        function test_rebuildsOfRepeatedRefreshes() {
            // The first refresh replaces both lists: two rebuilds of the new rows.
            compare(rebuildsDuring(() => refresh(5)), 2)
            // The reset drops the two "All" choices (two rebuilds of the old rows); the lists are
            // the same, so they stay unchosen and show "All".
            compare(rebuildsDuring(() => refresh(5)), 2)
            compare(combo("comboBoxDateFilter").currentIndex, -1)
            // Nothing chosen, nothing replaced: no rebuild.
            compare(rebuildsDuring(() => refresh(5)), 0)
            verifyRefreshed(5)
            // One row: other dates and devices, each list chosen at "All" again.
            compare(rebuildsDuring(() => refresh(1)), 2)
            compare(combo("comboBoxDateFilter").currentIndex, 0)
            compare(combo("comboBoxDeviceFilter").currentIndex, 0)
            verifyRefreshed(1)
        }

        // What a refresh writes and tells, in order: the debug lines, each length notice of the
        // list, each reset of the controller's selection and the header box going off.
        property var trace: []
        property int linesTraced: 0
        property bool tracing: false

        function traceLines() {
            const lines = testEnvironment.logLines
            for (let i = linesTraced; i < lines.length; ++i)
                trace.push(lines[i])
            linesTraced = lines.length
        }

        function traceEvent(event) {
            if (!tracing)
                return
            traceLines()
            trace.push("<" + event + ">")
        }

        Connections {
            target: viewTest.list ? viewTest.list : null
            function onAsktoUpdateLength(length, ventilationsPerPage) {
                viewTest.traceEvent("notice " + length + " " + ventilationsPerPage)
            }
        }

        Connections {
            target: dokManager
            function onCalled(name) {
                if (name === "resetSelectedVentilations")
                    viewTest.traceEvent("reset")
            }
        }

        Connections {
            target: viewTest.view ? viewTest.findChild(viewTest.view, "selectAllBox") : null
            function onCheckedChanged() {
                if (!viewTest.findChild(viewTest.view, "selectAllBox").checked)
                    viewTest.traceEvent("header off")
            }
        }

        // The controller's refresh with the rows given as "device date", ids from 1 on, none a
        // favourite but the second; the dates and devices lists as it builds them.
        function refreshWith(rows) {
            dokManager.updateReinitFilters()
            dokManager.cleanVentilationsDisplay()
            const dates = []
            const devices = []
            rows.forEach((row, i) => {
                const [device, date] = row.split(" ")
                dokManager.addVentilationToQMLTree(device, date, "10:30", "Continuous", "220", "20", i === 1,
                                                   "Monitored", 1 + i)
                if (dates.indexOf(date) < 0) dates.push(date)
                if (devices.indexOf(device) < 0) devices.push(device)
            })
            dokManager.updateDatesList(dates)
            dokManager.updateDevicesList(devices)
            dokManager.resetSelectedVentilations()
        }

        // A rebuild's lines: "s" a row shown, "h" a row left out.
        function rebuild(rows) {
            const lines = []
            rows.split("").forEach((c, i) => lines.push("i = " + i, (c === "s" ? "show" : "hide") + " index " + i))
            return lines
        }

        function noticesUpTo(count) {
            return Array.from({ length: count }, (_, i) => "<notice " + (i + 1) + " 8>")
        }

        function test_refreshLogAndNotices_data() {
            const old = ["A 02/01/24", "B 02/01/24", "A 01/01/24", "B 01/01/24"]
            return [
                // The first refresh after start: both lists filled, each choosing "All".
                { tag: "first refresh", before: null, choose: {}, after: old,
                  trace: [...noticesUpTo(4), "onCurrentTextChanged : All", "<reset>", ...rebuild("ssss"),
                          "<notice 4 8>", "<reset>", ...rebuild("ssss"), "<notice 4 8>", "<reset>"] },
                { tag: "first refresh of an empty database", before: null, choose: {}, after: [],
                  trace: ["onCurrentTextChanged : All", "<reset>", "<notice 0 8>", "<reset>", "<notice 0 8>",
                          "<reset>"] },
                { tag: "nothing chosen", before: old, choose: {}, after: old,
                  trace: ["<header off>", ...noticesUpTo(4), "<reset>"] },
                // The reset drops both choices: two rebuilds of the old rows.
                { tag: "date at All and a device", before: old, choose: { date: 0, device: 2 }, after: old,
                  trace: ["onCurrentTextChanged : ", "<header off>", "<reset>", ...rebuild("hshs"),
                          "<notice 2 8>", "<reset>", ...rebuild("ssss"), "<notice 4 8>", ...noticesUpTo(4),
                          "<reset>"] },
                // Two rebuilds of the old rows, then one of the new rows for each list replaced.
                { tag: "type and favourites, then other rows", before: old, choose: { type: 1, fav: true },
                  after: ["C 03/01/24", "D 03/01/24", "C 03/01/24"],
                  trace: ["<header off>", "<reset>", ...rebuild("hshh"), "<notice 1 8>", "<reset>",
                          ...rebuild("ssss"), "<notice 4 8>", ...noticesUpTo(3), "onCurrentTextChanged : All",
                          "<reset>", ...rebuild("sss"), "<notice 3 8>", "<reset>", ...rebuild("sss"),
                          "<notice 3 8>", "<reset>"] },
                // A delete that takes the last row of a date away.
                { tag: "a device, then a date fewer", before: old, choose: { device: 1 },
                  after: ["A 02/01/24", "B 02/01/24", "A 02/01/24"],
                  trace: ["<header off>", "<reset>", ...rebuild("ssss"), "<notice 4 8>", ...noticesUpTo(3),
                          "onCurrentTextChanged : All", "<reset>", ...rebuild("sss"), "<notice 3 8>",
                          "<reset>"] }
            ]
        }

        function test_refreshLogAndNotices(data) {
            // The second refresh of the same rows leaves every filter with no entry chosen.
            if (data.before) {
                refreshWith(data.before)
                refreshWith(data.before)
                if (data.choose.date !== undefined) combo("comboBoxDateFilter").currentIndex = data.choose.date
                if (data.choose.device !== undefined) combo("comboBoxDeviceFilter").currentIndex = data.choose.device
                if (data.choose.type !== undefined) combo("comboBoxVentilationTypeFilter").currentIndex = data.choose.type
                if (data.choose.fav) findChild(view, "switchFav").checked = true
                mouseClick(findChild(view, "selectAllBox"))
                verify(findChild(view, "selectAllBox").checked)
            }
            testEnvironment.clearLog()
            trace = []
            linesTraced = 0
            tracing = true
            refreshWith(data.after)
            traceLines()
            tracing = false
            compare(trace, data.trace)
            verifyRefreshed(data.after.length)
        }

        SignalSpy {
            id: insertSpy
            signalName: "rowsInserted"
        }

        SignalSpy {
            id: removeSpy
            signalName: "rowsRemoved"
        }

        // The reset's rebuilds come before the rows are emptied: the shown list takes the rows of
        // the refresh alone.
        function test_rowsOfARefreshReachTheShownListOnce() {
            refresh(6)
            refresh(6)
            combo("comboBoxDateFilter").currentIndex = 0
            combo("comboBoxDeviceFilter").currentIndex = 2
            compare(shownCount(), 3)
            insertSpy.target = listView.model
            insertSpy.clear()
            refresh(6)
            compare(insertSpy.count, 1)
            verifyRefreshed(6)
        }

        // The first refresh fills both lists; each picks "All", whose rebuilds keep the rows that
        // reached the shown list, as they are.
        function test_rowsOfTheFirstRefreshReachTheShownListOnce() {
            insertSpy.target = listView.model
            insertSpy.clear()
            removeSpy.target = listView.model
            removeSpy.clear()
            compare(rebuildsDuring(() => refresh(6)), 2)
            compare(insertSpy.count, 1)
            compare(removeSpy.count, 0)
            verifyRefreshed(6)
            compare(combo("comboBoxDateFilter").currentIndex, 0)
            compare(combo("comboBoxDeviceFilter").currentIndex, 0)
        }

        // A reset that no clear follows: the shown list of the filters left, once the event loop
        // has run, and the next filter change rebuilds it.
        function test_resetWithoutRowsReplaced() {
            refresh(6)
            refresh(6)
            combo("comboBoxDeviceFilter").currentIndex = 2
            compare(shownCount(), 3)
            // What the refreshes left for the event loop is done: calls made later run after it.
            let eventLoopRan = false
            Qt.callLater(() => { eventLoopRan = true })
            tryVerify(() => eventLoopRan)
            dokManager.updateReinitFilters()
            compare(combo("comboBoxDeviceFilter").displayText, "All")
            tryCompare(listView.model, "count", 6)
            compare(tools.numberOfPage, 1)
            combo("comboBoxDeviceFilter").currentIndex = 1
            compare(shownCount(), 3)
            for (let i = 0; i < shownCount(); ++i)
                compare(listView.model.get(i).deviceName, "A")
            mouseClick(findChild(view, "selectAllBox"))
            compare(dokManager.getVentilationNumberSelected(), 3)
        }

        function test_pickedFiltersCombine() {
            refresh(20)
            mouseClick(findChild(view, "selectAllBox"))
            combo("comboBoxDateFilter").currentIndex = 2
            compare(shownCount(), 10)
            compare(dokManager.getVentilationNumberSelected(), 0)
            verify(!findChild(view, "selectAllBox").checked)
            combo("comboBoxDeviceFilter").currentIndex = 2
            compare(shownCount(), 5)
            for (let i = 0; i < shownCount(); ++i) {
                compare(listView.model.get(i).deviceName, "B")
                compare(listView.model.get(i).ventilationDate, "01/01/24")
            }
            combo("comboBoxVentilationDiagnosticFilter").currentIndex = 2
            compare(shownCount(), 0)
            compare(tools.numberOfPage, 1)
            combo("comboBoxVentilationDiagnosticFilter").currentIndex = 0
            combo("comboBoxDateFilter").currentIndex = 0
            compare(shownCount(), 10)
        }

        function test_allStillRebuilds() {
            refresh(12)
            mouseClick(findChild(view, "selectAllBox"))
            mouseClick(findChild(tools, "button2"))
            combo("comboBoxVentilationTypeFilter").currentIndex = 0
            compare(shownCount(), 12)
            compare(dokManager.getVentilationNumberSelected(), 0)
            verify(!findChild(view, "selectAllBox").checked)
            verify(findChild(tools, "button1").selected)
        }
    }
}
