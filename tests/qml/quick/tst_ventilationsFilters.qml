import QtQuick
import QtQuick.Controls
import QtTest
import content

// The filter box: entries, what each control emits and when, the reset and the replacement of
// the Date and Device entries.
StandInWindow {
    id: window
    width: 1024

    property var emitted: []

    Component {
        id: filtersComponent
        VentilationsFilters {
            width: 921.6
            height: 152
            onFilterByDate: date => window.emitted.push("date:" + date)
            onFilterByDevice: device => window.emitted.push("device:" + device)
            onFilterByVentilationType: ventilationType => window.emitted.push("type:" + ventilationType)
            onFilterByDiagnostic: blind => window.emitted.push("mode:" + blind)
            onFilterByFav: fav => window.emitted.push("fav:" + fav)
        }
    }

    TestCase {
        name: "VentilationsFilters"
        when: windowShown

        property var filters

        function init() {
            failOnWarning(/.?/)
            filters = createTemporaryObject(filtersComponent, window)
            verify(testEnvironment.waitForPolished(filters), "the filters are laid out")
            window.emitted = []
        }

        function combo(name) {
            return findChild(filters, name)
        }

        function switchFav() {
            return findChild(filters, "switchFav")
        }

        function entries(box) {
            const list = []
            for (let i = 0; i < box.count; ++i)
                list.push(box.textAt(i))
            return list
        }

        function test_atStart() {
            compare(entries(combo("comboBoxDateFilter")), [])
            compare(entries(combo("comboBoxDeviceFilter")), [])
            compare(entries(combo("comboBoxVentilationTypeFilter")), ["All", "Continuous", "30:2", "NA"])
            compare(entries(combo("comboBoxVentilationDiagnosticFilter")), ["All", "Monitored", "Diagnostic"])
            for (const name of ["comboBoxDateFilter", "comboBoxDeviceFilter", "comboBoxVentilationTypeFilter",
                                "comboBoxVentilationDiagnosticFilter"]) {
                compare(combo(name).currentIndex, -1, name)
                compare(combo(name).displayText, "All", name)
                compare(combo(name).width, 150, name)
                compare(combo(name).font.pointSize, 11, name)
                verify(combo(name).wheelEnabled, name)
            }
            // Each combo box under its title, all in the titled group.
            const titles = [["comboBoxDateFilter", "Date"], ["comboBoxDeviceFilter", "Device"],
                            ["comboBoxVentilationTypeFilter", "Resuscitation"],
                            ["comboBoxVentilationDiagnosticFilter", "Mode"]]
            for (const [name, title] of titles)
                compare(combo(name).parent.children[0].text, title, name)
            let group = combo("comboBoxDateFilter").parent
            while (group && group.title === undefined)
                group = group.parent
            verify(group, "the filters' group")
            compare(group.title, "Filters")
            verify(!switchFav().checked)
            compare(switchFav().text, "Only favorites")
            compare(window.emitted, [])
        }

        function test_userPickFromThePopup() {
            const box = combo("comboBoxVentilationTypeFilter")
            mouseClick(box)
            tryVerify(() => box.popup.opened)
            const item = box.popup.contentItem.itemAtIndex(2)
            verify(item)
            mouseClick(item)
            tryVerify(() => !box.popup.visible)
            compare(box.displayText, "30:2")
            compare(window.emitted, ["type:30:2"])
        }

        function test_sameEntryAgainEmitsNothing() {
            const box = combo("comboBoxVentilationDiagnosticFilter")
            box.currentIndex = 2
            box.currentIndex = 2
            compare(window.emitted, ["mode:Diagnostic"])
        }

        function test_wheelStepsThroughTheEntries() {
            const box = combo("comboBoxVentilationDiagnosticFilter")
            box.currentIndex = 0
            mouseWheel(box, box.width / 2, box.height / 2, 0, -120)
            compare(box.currentIndex, 1)
            compare(window.emitted, ["mode:All", "mode:Monitored"])
        }

        function test_dateEntriesAndTheirLogLine() {
            testEnvironment.clearLog()
            dokManager.updateDatesList(["05/03/24", "04/03/24"])
            compare(entries(combo("comboBoxDateFilter")), ["All", "05/03/24", "04/03/24"])
            compare(combo("comboBoxDateFilter").currentIndex, 0)
            compare(window.emitted, ["date:All"])
            compare(testEnvironment.logLines, ["onCurrentTextChanged : All"])
        }

        // Each row: the entries before, the chosen index, the new entries, what is emitted.
        function test_replacement_data() {
            return [
                { tag: "first list", before: null, chosen: -1, after: ["A"], emits: ["device:All"], index: 0 },
                { tag: "identical list", before: ["A", "B"], chosen: 2, after: ["A", "B"], emits: [], index: 2 },
                { tag: "identical list, none chosen", before: ["A", "B"], chosen: -1, after: ["A", "B"], emits: [],
                    index: -1 },
                { tag: "another list, entry chosen", before: ["A", "B"], chosen: 2, after: ["A", "C"],
                    emits: ["device:All"], index: 0 },
                { tag: "another list, All chosen", before: ["A", "B"], chosen: 0, after: ["C"], emits: [], index: 0 },
                { tag: "empty list", before: ["A"], chosen: 1, after: [], emits: ["device:All"], index: 0 }
            ]
        }

        function test_replacement(data) {
            const box = combo("comboBoxDeviceFilter")
            if (data.before !== null) {
                dokManager.updateDevicesList(data.before)
                box.currentIndex = data.chosen
            }
            window.emitted = []
            dokManager.updateDevicesList(data.after)
            compare(entries(box), ["All"].concat(data.after))
            compare(box.currentIndex, data.index)
            compare(window.emitted, data.emits)
        }

        // Each row: what is chosen before the reset, and what the reset emits, in order.
        function test_reset_data() {
            return [
                { tag: "nothing chosen", date: -1, device: -1, type: -1, mode: -1, fav: false, emits: [] },
                { tag: "All in every box", date: 0, device: 0, type: 0, mode: 0, fav: false,
                    emits: ["date:", "device:", "type:", "mode:"] },
                { tag: "a type and favourites", date: -1, device: -1, type: 2, mode: -1, fav: true,
                    emits: ["type:", "fav:false"] },
                { tag: "a date and a mode", date: 1, device: -1, type: -1, mode: 2, fav: false,
                    emits: ["date:", "mode:"] }
            ]
        }

        function test_reset(data) {
            dokManager.updateDatesList(["05/03/24"])
            dokManager.updateDevicesList(["A"])
            combo("comboBoxDateFilter").currentIndex = data.date
            combo("comboBoxDeviceFilter").currentIndex = data.device
            combo("comboBoxVentilationTypeFilter").currentIndex = data.type
            combo("comboBoxVentilationDiagnosticFilter").currentIndex = data.mode
            if (data.fav)
                mouseClick(switchFav())
            compare(switchFav().checked, data.fav)
            window.emitted = []
            dokManager.updateReinitFilters()
            compare(window.emitted, data.emits)
            for (const name of ["comboBoxDateFilter", "comboBoxDeviceFilter", "comboBoxVentilationTypeFilter",
                                "comboBoxVentilationDiagnosticFilter"]) {
                compare(combo(name).currentIndex, -1, name)
                compare(combo(name).displayText, "All", name)
            }
            verify(!switchFav().checked)
        }

        function test_switchEmitsOnEveryChange() {
            mouseClick(switchFav())
            mouseClick(switchFav())
            compare(window.emitted, ["fav:true", "fav:false"])
        }

        function test_entriesAreShownAsPlainText() {
            const box = combo("comboBoxDeviceFilter")
            dokManager.updateDevicesList(["<b>A&amp;B</b>"])
            box.currentIndex = 1
            compare(box.displayText, "<b>A&amp;B</b>")
            mouseClick(box)
            tryVerify(() => box.popup.opened)
            const item = box.popup.contentItem.itemAtIndex(1)
            compare(item.contentItem.text, "<b>A&amp;B</b>")
            compare(item.contentItem.textFormat, Text.PlainText)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !box.popup.visible)
        }

        function test_cellsSideBySide() {
            const date = combo("comboBoxDateFilter").mapToItem(filters, 0, 0)
            const device = combo("comboBoxDeviceFilter").mapToItem(filters, 0, 0)
            const type = combo("comboBoxVentilationTypeFilter").mapToItem(filters, 0, 0)
            fuzzyCompare(device.x - date.x, type.x - device.x, 0.01)
            verify(device.x - date.x > 150)
        }
    }
}
