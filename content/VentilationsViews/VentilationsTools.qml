import QtQuick
import Brindock

// The bar under the list: page buttons on the left, Delete and Export on the right.
Item {
    id: ventilationsTools

    property var ventListParent
    property int listLength: 0
    property int numberOfPage: 1

    signal asktoChangePage(var pageNumber)

    // Runs once per row during a refresh: the buttons are shown or hidden only when the page
    // count changes (they start hidden, for one page).
    function updateLengh(length, ventilationsPerPage) {
        listLength = length
        let pages = 0
        if (ventilationsPerPage > 0)
            pages = Math.floor(length / ventilationsPerPage) + (length % ventilationsPerPage !== 0 ? 1 : 0)
        const count = pages > 0 ? pages : 1
        if (count !== numberOfPage) {
            numberOfPage = count
            button2.visible = count > 1
            button3.visible = count > 2
            button4.visible = count > 3
            button5.visible = count > 4
        }
        showPageNumber(1)
    }

    // The number on the first of the five numbered buttons while page p of n is shown.
    function firstShownPage(p, n) {
        if (p >= 1 && p <= 3)
            return 1
        if (p === 4)
            return n <= 5 ? 1 : 2
        if (p === n - 1 || p === n)
            return n - 4
        return p - 2
    }

    function numberedButton(offset) {
        switch (offset) {
        case 0: return button1
        case 1: return button2
        case 2: return button3
        case 3: return button4
        case 4: return button5
        }
        return null
    }

    // Runs once per row during a refresh: a bar that already shows the numbers and the mark is
    // left as it is.
    function showPageNumber(pageNumber) {
        asktoChangePage(pageNumber)
        const first = firstShownPage(pageNumber, numberOfPage)
        const marked = numberedButton(pageNumber - first)
        if (button1.value === first && marked && marked.selected)
            return
        button1.selected = false
        button2.selected = false
        button3.selected = false
        button4.selected = false
        button5.selected = false
        button1.value = first
        button2.value = first + 1
        button3.value = first + 2
        button4.value = first + 3
        button5.value = first + 4
        if (marked)
            marked.selected = true
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined

    Connections {
        target: ventilationsTools.ventListParent ? ventilationsTools.ventListParent : null
        function onAsktoUpdateLength(length, ventilationsPerPage) {
            ventilationsTools.updateLengh(length, ventilationsPerPage)
        }
    }

    Row {
        id: pageButtons
        objectName: "pageButtons"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 20
        anchors.topMargin: 0
        spacing: 0

        PaginationButton {
            id: buttonBegining1
            objectName: "buttonBegining1"
            label: "<<"
            value: 1
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
        PaginationButton {
            id: button1
            objectName: "button1"
            label: "" + value
            value: 1
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
        PaginationButton {
            id: button2
            objectName: "button2"
            label: "" + value
            value: 2
            visible: false
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
        PaginationButton {
            id: button3
            objectName: "button3"
            label: "" + value
            value: 3
            visible: false
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
        PaginationButton {
            id: button4
            objectName: "button4"
            label: "" + value
            value: 4
            visible: false
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
        PaginationButton {
            id: button5
            objectName: "button5"
            label: "" + value
            value: 5
            visible: false
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
        PaginationButton {
            id: buttonEnd
            objectName: "buttonEnd"
            label: ">>"
            value: ventilationsTools.numberOfPage
            function clickAction(value) { ventilationsTools.showPageNumber(value) }
        }
    }

    Row {
        id: actionButtons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 30
        anchors.topMargin: 0
        spacing: 20

        ActionButton {
            id: buttonDelete
            objectName: "buttonDelete"
            actionLabel: "Delete"
            buttonColor: Constants.deleteColor
            function onActionClicked() {
                console.log("Clicked delete")
                appWindow.sendVentilationNumberToRemove() // qmllint disable unqualified
            }
        }
        ActionButton {
            id: buttonExport
            objectName: "buttonExport"
            actionLabel: "Export"
            buttonColor: Constants.exportColor
            function onActionClicked() {
                console.log("Clicked export")
                appWindow.sendAskToExportVentilation() // qmllint disable unqualified
            }
        }
    }
}
