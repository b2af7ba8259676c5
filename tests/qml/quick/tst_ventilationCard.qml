import QtQuick
import QtTest
import content

// One list row: what its cells show and how.
StandInWindow {
    id: window
    width: 1024

    Item {
        id: ventilationList
        property ListModel initialList: ListModel {}
    }

    ListModel {
        id: shownList
        ListElement { ventilationIsFavorite: false; ventilationIsSelected: false; ventilationId: 7 }
    }

    Component {
        id: cardComponent
        VentilationCard {
            width: 921
            height: 60
            lstvModel: shownList
            listId: 0
            ventilationId: 7
            deviceName: "00012345"
            ventilationDate: "05/03/24"
            ventilationTime: "14:07"
            ventilationType: "30:2"
            ventilationMeanVolume: "220"
            ventilationMeanFrequency: "20"
            ventilationIsDiagnostic: "Monitored"
        }
    }

    Component {
        id: headerComponent
        VentilationListHeader {
            width: 921
            height: 60
        }
    }

    TestCase {
        name: "VentilationCard"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function cellTexts(item) {
            const texts = []
            const row = item.children[1]
            for (let i = 0; i < row.children.length; ++i) {
                const text = findChild(row.children[i], "cellText")
                if (text)
                    texts.push(text)
            }
            return texts
        }

        function test_cells_data() {
            return [
                { tag: "monitored", mode: "Monitored", shown: "Monitored" },
                { tag: "diagnostic", mode: "Diagnostic", shown: "Diagnostic" },
                { tag: "lower case", mode: "diagnostic", shown: "Monitored" },
                { tag: "empty", mode: "", shown: "Monitored" }
            ]
        }

        function test_cells(data) {
            const card = createTemporaryObject(cardComponent, window, { ventilationIsDiagnostic: data.mode })
            compare(cellTexts(card).map(t => t.text), ["00012345", "05/03/24 14:07", "30:2", "220", "20", data.shown])
            for (const text of cellTexts(card)) {
                compare(text.color, Qt.color("black"))
                compare(text.font.bold, false)
                compare(text.font.pointSize, 12)
            }
        }

        function test_headerTitles() {
            const header = createTemporaryObject(headerComponent, window)
            const titles = cellTexts(header)
            compare(titles.map(t => t.text), ["Device name", "Date", "Resuscitation", "Mean Vt (mL)",
                                              "Mean freq\n(/min)", "Mode", "Favorite"])
            compare(titles[4].lineCount, 2)
            compare(titles[2].lineCount, 1, "a title is not broken inside a word")
            for (const title of titles) {
                verify(!title.truncated, title.text + " is shown whole")
                compare(title.color, Qt.color("white"))
                verify(title.font.bold)
            }
        }

        function test_columnsLineUp() {
            const header = createTemporaryObject(headerComponent, window)
            const card = createTemporaryObject(cardComponent, window)
            verify(testEnvironment.waitForPolished(card), "the card is laid out")
            const titles = cellTexts(header)
            const values = cellTexts(card)
            for (let i = 0; i < titles.length - 1; ++i)
                compare(values[i].mapToItem(card, 0, 0).x, titles[i].mapToItem(header, 0, 0).x, "column " + i)
            verify(values[0].width <= 100)
        }

        function test_longDeviceNameWrapsInItsCell() {
            const card = createTemporaryObject(cardComponent, window, { deviceName: "AVERYLONGDEVICENAME-0123456789" })
            verify(testEnvironment.waitForPolished(card), "the card is laid out")
            const cell = cellTexts(card)[0]
            verify(cell.lineCount > 1)
            verify(cell.contentWidth <= cell.width)
            compare(cell.horizontalAlignment, Text.AlignHCenter)
        }

        // A name far longer than its cell stays inside it: wrapped over the lines that fit, then
        // cut with an ellipsis, drawn neither over the neighbouring rows nor over the next cell.
        function test_overlongDeviceNameStaysInItsCell() {
            const name = "0123456789".repeat(12)
            const card = createTemporaryObject(cardComponent, window, { deviceName: name })
            verify(testEnvironment.waitForPolished(card), "the card is laid out")
            const cell = cellTexts(card)[0]
            verify(cell.truncated)
            verify(cell.lineCount > 1)
            const box = cell.mapToItem(card, 0, 0)
            verify(box.y >= 0 && box.y + cell.height <= card.height)
            verify(cell.contentHeight <= card.height, "drawn height " + cell.contentHeight)
            verify(cell.contentWidth <= cell.width)
            compare(cell.horizontalAlignment, Text.AlignHCenter)
        }

        function test_databaseTextIsPlain() {
            const card = createTemporaryObject(cardComponent, window, { deviceName: "<b>A</b>" })
            const cell = cellTexts(card)[0]
            compare(cell.textFormat, Text.PlainText)
            const plain = createTemporaryQmlObject('import QtQuick; Text { font.pointSize: 12; text: "<b>A</b>"; textFormat: Text.PlainText }', window)
            plain.font = cell.font
            compare(cell.contentWidth, plain.contentWidth)
        }
    }
}
