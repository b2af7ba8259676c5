import QtQuick
import QtTest
import content

// The screen layout: side menu and main view geometry, screen switching, menu buttons.
StandInWindow {
    id: window

    Item {
        id: frame
    }

    Component {
        id: screenComponent
        Screen01 {}
    }

    SignalSpy {
        id: screenChanges
        signalName: "currentScreenChanged"
    }

    TestCase {
        id: testCase
        name: "Shell"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            talvik.clearCalls()
            dokManager.clearCalls()
            dokManager.resetReturnValues()
            screenChanges.clear()
        }

        function createScreen(width, height) {
            frame.width = width
            frame.height = height
            var screen = createTemporaryObject(screenComponent, frame)
            verify(screen)
            return screen
        }

        function part(screen, name) {
            var item = findChild(screen, name)
            verify(item, name)
            return item
        }

        function geometry(item, screen) {
            var origin = item.mapToItem(screen, 0, 0)
            return { x: origin.x, y: origin.y, width: item.width, height: item.height }
        }

        function visibleScreens(screen) {
            var names = []
            for (var name of ["ventilationsView", "infosView", "settingsView"]) {
                if (part(screen, name).visible)
                    names.push(name)
            }
            return names
        }

        function test_layout_data() {
            return [
                { tag: "1280x800 screen", w: 1280, h: 800, item: "", x: 0, y: 0, width: 1280, height: 800 },
                { tag: "1280x800 menu", w: 1280, h: 800, item: "mainMenu", x: 0, y: 0, width: 256, height: 800 },
                { tag: "1280x800 panel", w: 1280, h: 800, item: "menuPanel", x: 0, y: 0, width: 255, height: 800 },
                { tag: "1280x800 divider", w: 1280, h: 800, item: "divider", x: 255, y: 0, width: 2, height: 800 },
                { tag: "1280x800 ventilation", w: 1280, h: 800, item: "mainMenuButtonVentilation", x: 10, y: 30, width: 235, height: 64 },
                { tag: "1280x800 settings", w: 1280, h: 800, item: "mainMenuButtonSettings", x: 10, y: 104, width: 235, height: 64 },
                { tag: "1280x800 informations", w: 1280, h: 800, item: "mainMenuButtonInformations", x: 10, y: 178, width: 235, height: 64 },
                { tag: "1280x800 logo", w: 1280, h: 800, item: "logoImage", x: 12.75, y: 482, width: 229.5, height: 96 },
                { tag: "1280x800 device box", w: 1280, h: 800, item: "deviceBox", x: 0, y: 0, width: 255, height: 800 },
                { tag: "1280x800 main view", w: 1280, h: 800, item: "mainView", x: 256, y: 0, width: 1024, height: 800 },
                { tag: "1600x1000 menu", w: 1600, h: 1000, item: "mainMenu", x: 0, y: 0, width: 320, height: 1000 },
                { tag: "1600x1000 panel", w: 1600, h: 1000, item: "menuPanel", x: 0, y: 0, width: 319, height: 1000 },
                { tag: "1600x1000 divider", w: 1600, h: 1000, item: "divider", x: 319, y: 0, width: 2, height: 1000 },
                { tag: "1600x1000 ventilation", w: 1600, h: 1000, item: "mainMenuButtonVentilation", x: 10, y: 30, width: 299, height: 80 },
                { tag: "1600x1000 settings", w: 1600, h: 1000, item: "mainMenuButtonSettings", x: 10, y: 120, width: 299, height: 80 },
                { tag: "1600x1000 informations", w: 1600, h: 1000, item: "mainMenuButtonInformations", x: 10, y: 210, width: 299, height: 80 },
                { tag: "1600x1000 logo", w: 1600, h: 1000, item: "logoImage", x: 15.95, y: 530, width: 287.1, height: 120 },
                { tag: "1600x1000 main view", w: 1600, h: 1000, item: "mainView", x: 320, y: 0, width: 1280, height: 1000 }
            ]
        }

        function test_layout(data) {
            var screen = createScreen(data.w, data.h)
            var item = data.item === "" ? screen : part(screen, data.item)
            var box = geometry(item, screen)
            fuzzyCompare(box.x, data.x, 0.001, "x")
            fuzzyCompare(box.y, data.y, 0.001, "y")
            fuzzyCompare(box.width, data.width, 0.001, "width")
            fuzzyCompare(box.height, data.height, 0.001, "height")
        }

        // The logo's bottom is 290 + 0.36 h, the device group's top 0.74 h + 5.
        function test_logoEndsAboveDeviceGroup_data() {
            return [
                { tag: "800", h: 800, logoBottom: 578, groupTop: 597 },
                { tag: "1000", h: 1000, logoBottom: 650, groupTop: 745 },
                { tag: "1440", h: 1440, logoBottom: 808.4, groupTop: 1070.6 }
            ]
        }

        function test_logoEndsAboveDeviceGroup(data) {
            var screen = createScreen(1280, data.h)
            var logo = geometry(part(screen, "logoImage"), screen)
            var group = geometry(part(screen, "deviceGroupBox"), screen)
            fuzzyCompare(logo.y + logo.height, data.logoBottom, 0.001)
            fuzzyCompare(group.y, data.groupTop, 0.001)
            verify(logo.y + logo.height < group.y)
        }

        // The logo, and each button's label and icon.
        function test_menuItems_data() {
            return [
                { tag: "logo", item: "logoImage" },
                { tag: "ventilation", item: "mainMenuButtonVentilation", label: "Ventilation" },
                { tag: "settings", item: "mainMenuButtonSettings", label: "Settings" },
                { tag: "informations", item: "mainMenuButtonInformations", label: "Informations" }
            ]
        }

        function test_menuItems(data) {
            var screen = createScreen(1280, 800)
            var item = part(screen, data.item)
            if (data.label !== undefined)
                compare(findChild(item, "textItem").text, data.label)
            var image = item.status !== undefined ? item : findChild(item, "iconImage")
            tryCompare(image, "status", Image.Ready)
        }

        function test_startsOnVentilation() {
            var screen = createScreen(1280, 800)
            compare(part(screen, "mainView").currentScreen, "ventilation")
            compare(visibleScreens(screen), ["ventilationsView"])
        }

        function test_changeScreen_data() {
            return [
                { tag: "settings", from: "ventilation", name: "settings", shown: "settingsView" },
                { tag: "informations", from: "ventilation", name: "informations", shown: "infosView" },
                { tag: "back to ventilation", from: "settings", name: "ventilation", shown: "ventilationsView" },
                { tag: "informations to settings", from: "informations", name: "settings", shown: "settingsView" },
                { tag: "same screen", from: "settings", name: "settings", shown: "settingsView" },
                { tag: "no final s", from: "ventilation", name: "information", shown: "ventilationsView" },
                { tag: "capital S", from: "ventilation", name: "Settings", shown: "ventilationsView" },
                { tag: "capital I", from: "settings", name: "Informations", shown: "settingsView" },
                { tag: "upper case", from: "informations", name: "VENTILATION", shown: "infosView" },
                { tag: "plural ventilations", from: "settings", name: "ventilations", shown: "settingsView" },
                { tag: "singular setting", from: "ventilation", name: "setting", shown: "ventilationsView" },
                { tag: "trailing blank", from: "ventilation", name: "settings ", shown: "ventilationsView" },
                { tag: "empty", from: "informations", name: "", shown: "infosView" },
                { tag: "undefined", from: "settings", name: undefined, shown: "settingsView" }
            ]
        }

        function test_changeScreen(data) {
            var screen = createScreen(1280, 800)
            var mainView = part(screen, "mainView")
            mainView.changeScreen(data.from)
            compare(mainView.currentScreen, data.from)
            mainView.changeScreen(data.name)
            compare(visibleScreens(screen), [data.shown])
            var names = { ventilationsView: "ventilation", infosView: "informations", settingsView: "settings" }
            compare(mainView.currentScreen, names[data.shown])
        }

        function test_wrongNameLogsNothing() {
            var screen = createScreen(1280, 800)
            var mainView = part(screen, "mainView")
            testEnvironment.clearLog()
            mainView.changeScreen("Settings")
            mainView.changeScreen("information")
            console.log("marker")
            compare(testEnvironment.logLines, ["marker"])
        }

        // Screens are created once: switching away and back shows the same objects with their state.
        function test_hiddenScreenKeepsItsState() {
            var screen = createScreen(1280, 800)
            var mainView = part(screen, "mainView")
            var screens = [part(screen, "ventilationsView"), part(screen, "infosView"), part(screen, "settingsView")]
            var mark = Qt.createQmlObject("import QtQuick; Item { objectName: 'mark' }", screens[0])
            var updateButton = part(screen, "updateButton")
            talvik.deviceDiscovered()
            for (var name of ["settings", "informations", "ventilation", "settings", "ventilation"])
                mainView.changeScreen(name)
            compare(part(screen, "ventilationsView"), screens[0])
            compare(part(screen, "infosView"), screens[1])
            compare(part(screen, "settingsView"), screens[2])
            compare(findChild(part(screen, "ventilationsView"), "mark"), mark)
            compare(part(screen, "updateButton"), updateButton)
            verify(updateButton.enabled)
        }

        function test_menuButtonsSwitchScreens() {
            var screen = createScreen(1280, 800)
            var mainView = part(screen, "mainView")
            mouseClick(part(screen, "mainMenuButtonSettings"))
            compare(visibleScreens(screen), ["settingsView"])
            mouseClick(part(screen, "mainMenuButtonInformations"))
            compare(visibleScreens(screen), ["infosView"])
            mouseClick(part(screen, "mainMenuButtonVentilation"))
            compare(visibleScreens(screen), ["ventilationsView"])
        }

        function test_clickOnVisibleScreenChangesNothing() {
            var screen = createScreen(1280, 800)
            var mainView = part(screen, "mainView")
            screenChanges.target = mainView
            mouseClick(part(screen, "mainMenuButtonVentilation"))
            compare(screenChanges.count, 0)
            mouseClick(part(screen, "mainMenuButtonSettings"))
            compare(screenChanges.count, 1)
            compare(dokManager.callCount("getAutoExtract"), 1)
            mouseClick(part(screen, "mainMenuButtonSettings"))
            compare(screenChanges.count, 1)
            compare(dokManager.callCount("getAutoExtract"), 1)
            compare(visibleScreens(screen), ["settingsView"])
        }

        function test_screenChangesOnRelease() {
            var screen = createScreen(1280, 800)
            var mainView = part(screen, "mainView")
            var button = part(screen, "mainMenuButtonInformations")
            mousePress(button)
            compare(button.background.color, "#a0a0a0")
            compare(button.background.border.color, "#a0a0a0")
            compare(mainView.currentScreen, "ventilation")
            mouseRelease(button)
            compare(mainView.currentScreen, "informations")
            compare(button.background.color, "#158fa7")
        }
    }
}
