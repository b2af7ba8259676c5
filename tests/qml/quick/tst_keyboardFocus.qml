import QtQuick
import QtTest
import content

// Every control that Tab reaches draws the keyboard focus, and only the keyboard focus: given by
// a click, the focus leaves the control as it looks without it.
Item {
    id: root

    Component {
        id: appComponent
        App {}
    }

    TestCase {
        name: "KeyboardFocus"
        when: windowShown

        property var app: null

        function init() {
            failOnWarning(/.?/)
            app = createTemporaryObject(appComponent, root)
            verify(testEnvironment.waitForExposed(app), "the main window is exposed")
            app.requestActivate()
            tryVerify(function () { return app.active }, 5000, "the main window takes the keys")
            dokManager.updateReinitFilters()
            dokManager.cleanVentilationsDisplay()
            for (let i = 0; i < 12; ++i)
                dokManager.addVentilationToQMLTree("A", "01/01/24", "10:30", "Continuous", "220", "20", i === 1,
                                                   "Monitored", 1 + i)
            dokManager.updateDatesList(["01/01/24"])
            dokManager.updateDevicesList(["A"])
            tryCompare(findChild(app, "listView"), "count", 12)
        }

        function firstCard() {
            const view = findChild(app, "listView")
            let card = null
            tryVerify(function () { card = view.itemAtIndex(0); return card !== null })
            return card
        }

        function test_focusIsDrawnForTheKeyboardOnly_data() {
            const named = name => () => findChild(app, name)
            return [
                { tag: "menu button", control: named("mainMenuButtonVentilation") },
                { tag: "Download", control: named("downloadButton") },
                { tag: "date filter", control: named("comboBoxDateFilter") },
                { tag: "Only favorites", control: named("switchFav") },
                { tag: "select-all box", control: named("selectAllBox") },
                { tag: "row box", control: () => findChild(firstCard(), "rowCheckBox") },
                { tag: "star", control: () => findChild(firstCard(), "favoriteButton") },
                { tag: "page button", control: named("button1") },
                { tag: "first page button", control: named("buttonBegining1") },
                { tag: "Delete", control: named("buttonDelete") },
                { tag: "Export", control: named("buttonExport") },
                { tag: "auto-extract switch", screen: "settings", control: named("switch1") },
                { tag: "FAQ", screen: "informations", control: named("faqButton") },
            ]
        }

        // What the window shows round the control, where a frame may be drawn.
        function shownAround(control) {
            verify(testEnvironment.waitForPolished(app.contentItem), "the window is laid out")
            const place = control.mapToItem(app.contentItem, 0, 0)
            const margin = 8
            const shown = testEnvironment.shownIn(app, Math.floor(place.x) - margin, Math.floor(place.y) - margin,
                                                  Math.ceil(control.width) + 2 * margin,
                                                  Math.ceil(control.height) + 2 * margin)
            verify(shown !== "", "the window is grabbed")
            return shown
        }

        function test_focusIsDrawnForTheKeyboardOnly(data) {
            if (data.screen !== undefined)
                findChild(app, "mainView").changeScreen(data.screen)
            const control = data.control()
            verify(control, data.tag)
            tryVerify(function () { return control.visible && control.width > 0 })
            const unfocused = shownAround(control)
            control.forceActiveFocus(Qt.MouseFocusReason)
            verify(control.activeFocus && !control.visualFocus)
            compare(shownAround(control), unfocused, "a click's focus draws nothing")
            control.focus = false
            control.forceActiveFocus(Qt.TabFocusReason)
            verify(control.visualFocus)
            tryVerify(function () { return shownAround(control) !== unfocused }, 5000, "the keyboard focus is drawn")
            control.focus = false
            tryVerify(function () { return shownAround(control) === unfocused }, 5000,
                      "nothing is left once the focus has gone")
        }
    }
}
