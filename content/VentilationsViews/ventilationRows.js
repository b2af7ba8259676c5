.pragma library

// The rows of the ventilation list since the last clear, in arrival order, each kept once in the
// form the shown list takes it (not selected). It also knows which of them the shown list holds
// (or is about to hold), how many have reached the list models, and the row of each ventilation
// id.
function create() {
    return new VentilationRows()
}

function VentilationRows() {
    this.rows = []
    this.shownRows = []
    this.rowsInModels = 0
    // By ventilation id (a database row id, so a small count from 1 on), the row's index, -1 for
    // none. A typed array: a Map in Qt 6.4 looks its keys up one by one, and an object with numbers
    // as keys is a tree.
    this.indexes = new Int32Array(0)
}

VentilationRows.prototype.clear = function () {
    this.rows = []
    this.shownRows = []
    this.rowsInModels = 0
    this.indexes.fill(-1)
}

// A row received: appended without a filter test, so the shown list holds it too.
VentilationRows.prototype.add = function (row) {
    const previous = this.rows.length > 0 ? this.rows[this.rows.length - 1] : null
    if (previous !== null)
        shareTexts(row, previous)
    const id = row.ventilationId
    if (id >= this.indexes.length) {
        // Grown by at least half again, so that rows added one at a time stay linear.
        const grown = new Int32Array(Math.max(id + 1, this.indexes.length + (this.indexes.length >> 1)))
        grown.fill(-1)
        grown.set(this.indexes)
        this.indexes = grown
    }
    if (id >= 0 && this.indexes[id] < 0)
        this.indexes[id] = this.rows.length
    this.rows.push(row)
    this.shownRows.push(row)
}

// Rows come newest first and a download's rows together, so a row mostly has the device, date,
// type and mode of the row before: such a text is kept once, and the rows the collector walks
// hold few texts of their own.
function shareTexts(row, previous) {
    if (row.deviceName === previous.deviceName)
        row.deviceName = previous.deviceName
    if (row.ventilationDate === previous.ventilationDate)
        row.ventilationDate = previous.ventilationDate
    if (row.ventilationType === previous.ventilationType)
        row.ventilationType = previous.ventilationType
    if (row.ventilationIsDiagnostic === previous.ventilationIsDiagnostic)
        row.ventilationIsDiagnostic = previous.ventilationIsDiagnostic
}

VentilationRows.prototype.count = function () {
    return this.rows.length
}

VentilationRows.prototype.at = function (index) {
    return this.rows[index]
}

// The index of the row with that ventilation id, -1 for none.
VentilationRows.prototype.indexOfId = function (ventilationId) {
    return ventilationId >= 0 && ventilationId < this.indexes.length ? this.indexes[ventilationId] : -1
}

// The row's values as the list models hold them now (a star changes its flag there).
VentilationRows.prototype.update = function (index, values) {
    const row = this.rows[index]
    for (const role in row) {
        if (role !== "ventilationIsSelected")
            row[role] = values[role]
    }
}

// The rows added since the models last took theirs, in order; they count as in the models now.
VentilationRows.prototype.takeArrived = function () {
    const arrived = this.rowsInModels === 0 ? this.rows : this.rows.slice(this.rowsInModels)
    this.rowsInModels = this.rows.length
    return arrived
}

VentilationRows.prototype.hasArrivedRows = function () {
    return this.rowsInModels < this.rows.length
}

// The rows the shown list holds or is about to hold, in order; replaced as a whole.
VentilationRows.prototype.shown = function () {
    return this.shownRows
}

VentilationRows.prototype.showOnly = function (rows) {
    this.shownRows = rows
}
