import QtQuick
import QtTest
import "qrc:/content/VentilationsViews/ventilationRows.js" as VentilationRows

// The rows of the ventilation list: kept once in arrival order, shown until a rebuild says
// otherwise, handed to the models once, and found by ventilation id.
TestCase {
    name: "VentilationRows"

    function rowOf(id) {
        return {
            deviceName: "A" + id,
            ventilationDate: "05/03/24",
            ventilationTime: "14:10",
            ventilationType: "Continuous",
            ventilationMeanVolume: "400",
            ventilationMeanFrequency: "12",
            ventilationIsFavorite: false,
            ventilationIsSelected: false,
            ventilationIsDiagnostic: "Monitored",
            ventilationId: id
        }
    }

    function rowsWith(ids) {
        const rows = VentilationRows.create()
        for (const id of ids)
            rows.add(rowOf(id))
        return rows
    }

    function idsOf(rows) {
        return rows.map(row => row.ventilationId)
    }

    function test_indexOfId_data() {
        const ascending = Array.from({ length: 1000 }, (_, i) => 1 + i)
        return [
            // Newest first: the largest id is the first the rows see.
            { tag: "largest id first", ids: [7, 5, 2, 1], unknown: [0, 3, 8, -1] },
            { tag: "one id", ids: [1], unknown: [0, 2] },
            { tag: "id 0", ids: [0], unknown: [1] },
            { tag: "ids one by one, growing", ids: ascending, unknown: [0, 1001, 5000] },
            { tag: "in no order", ids: [40, 3, 900, 41, 2], unknown: [1, 39, 899, 901] }
        ]
    }

    function test_indexOfId(data) {
        const rows = rowsWith(data.ids)
        compare(rows.count(), data.ids.length)
        data.ids.forEach((id, index) => compare(rows.indexOfId(id), index, "id " + id))
        for (const id of data.unknown)
            compare(rows.indexOfId(id), -1, "id " + id)
    }

    function test_anIdTwiceFindsItsFirstRow() {
        const rows = rowsWith([4, 3, 4])
        compare(rows.indexOfId(4), 0)
        compare(rows.count(), 3)
    }

    function test_clearForgetsRowsAndIds() {
        const rows = rowsWith([9, 8, 7])
        rows.takeArrived()
        rows.clear()
        compare(rows.count(), 0)
        compare(rows.shown(), [])
        verify(!rows.hasArrivedRows())
        for (const id of [9, 8, 7])
            compare(rows.indexOfId(id), -1, "id " + id)
        rows.add(rowOf(3))
        rows.add(rowOf(8))
        compare(rows.indexOfId(3), 0)
        compare(rows.indexOfId(8), 1)
        compare(rows.indexOfId(9), -1)
    }

    function test_rowsReachTheModelsOnce() {
        const rows = rowsWith([3, 2])
        verify(rows.hasArrivedRows())
        compare(idsOf(rows.takeArrived()), [3, 2])
        verify(!rows.hasArrivedRows())
        compare(rows.takeArrived(), [])
        rows.add(rowOf(1))
        compare(idsOf(rows.takeArrived()), [1])
        compare(rows.count(), 3)
        compare(rows.at(2).ventilationId, 1)
    }

    function test_shownRows() {
        const rows = rowsWith([5, 4, 3])
        compare(idsOf(rows.shown()), [5, 4, 3])
        rows.showOnly([rows.at(1)])
        compare(idsOf(rows.shown()), [4])
        // A row received afterwards is shown without a filter test.
        rows.add(rowOf(2))
        compare(idsOf(rows.shown()), [4, 2])
        compare(rows.count(), 4)
    }

    // A star writes the models; the row follows them, and stays unselected.
    function test_updateTakesTheModelsValues() {
        const rows = rowsWith([5, 4])
        rows.update(1, Object.assign(rowOf(4), { ventilationIsFavorite: true, ventilationIsSelected: true }))
        compare(rows.at(1).ventilationIsFavorite, true)
        compare(rows.at(1).ventilationIsSelected, false)
        compare(rows.at(0).ventilationIsFavorite, false)
        compare(rows.shown()[1].ventilationIsFavorite, true)
        compare(rows.at(1).deviceName, "A4")
    }

    // Rows that share texts with the row before keep their own values.
    function test_rowsKeepTheirValues() {
        const rows = VentilationRows.create()
        const values = [["A", "05/03/24", "NA"], ["A", "05/03/24", "30:2"], ["B", "04/03/24", "30:2"]]
        values.forEach((v, i) => rows.add(Object.assign(rowOf(1 + i), {
            deviceName: v[0], ventilationDate: v[1], ventilationType: v[2]
        })))
        compare(rows.shown().map(row => [row.deviceName, row.ventilationDate, row.ventilationType]), values)
    }
}
