import QtQuick
import QtTest
import content

// The settings screen inside the real screen layout, so that it is shown and hidden by the menu.
StandInWindow {
    id: window

    Item {
        id: frame
    }

    Component {
        id: screenComponent
        Screen01 {}
    }

    TestCase {
        name: "SettingsView"
        when: windowShown

        property var screen
        property var mainView
        property var switch1
        property var updateButton
        property var diagnosticButton

        function init() {
            failOnWarning(/.?/)
            talvik.connectionLost()
            dokManager.resetReturnValues()
            dokManager.setAutoExtract(false)
            dokManager.clearCalls()
            talvik.clearCalls()
            window.updateDialogOpenings = 0
            window.diagnosticDialogOpenings = 0
            createScreen(1280, 800)
        }

        function createScreen(width, height) {
            frame.width = width
            frame.height = height
            screen = createTemporaryObject(screenComponent, frame)
            verify(screen)
            mainView = part("mainView")
            switch1 = part("switch1")
            updateButton = part("updateButton")
            diagnosticButton = part("diagnosticButton")
        }

        function part(name) {
            var item = findChild(screen, name)
            verify(item, name)
            return item
        }

        function openSettings() {
            mouseClick(part("mainMenuButtonSettings"))
            compare(mainView.currentScreen, "settings")
        }

        function leaveSettings() {
            mouseClick(part("mainMenuButtonVentilation"))
            compare(mainView.currentScreen, "ventilation")
        }

        function test_layout_data() {
            return [
                { tag: "1280x800 switch", w: 1280, h: 800, item: "switch1", centreX: 512, y: 100, height: 80 },
                { tag: "1280x800 update", w: 1280, h: 800, item: "updateButton", x: 307.2, y: 190, width: 409.6, height: 80 },
                { tag: "1280x800 diagnostic", w: 1280, h: 800, item: "diagnosticButton", x: 307.2, y: 280, width: 409.6, height: 80 },
                { tag: "1600x1000 switch", w: 1600, h: 1000, item: "switch1", centreX: 640, y: 100, height: 80 },
                { tag: "1600x1000 update", w: 1600, h: 1000, item: "updateButton", x: 384, y: 190, width: 512, height: 80 },
                { tag: "1600x1000 diagnostic", w: 1600, h: 1000, item: "diagnosticButton", x: 384, y: 280, width: 512, height: 80 }
            ]
        }

        function test_layout(data) {
            createScreen(data.w, data.h)
            var item = part(data.item)
            var origin = item.mapToItem(part("settingsView"), 0, 0)
            // Centred items are aligned to whole pixels.
            if (data.centreX !== undefined) {
                fuzzyCompare(origin.x + item.width / 2, data.centreX, 0.5, "centre")
            } else {
                fuzzyCompare(origin.x, data.x, 0.5, "x")
                fuzzyCompare(item.width, data.width, 0.001, "width")
            }
            fuzzyCompare(origin.y, data.y, 0.001, "y")
            compare(item.height, data.height)
        }

        function test_texts() {
            compare(switch1.text, "Auto extract ventilations at connexion")
            compare(updateButton.text, "Velmora update")
            compare(diagnosticButton.text, "Velmora Mode")
            tryCompare(findChild(updateButton, "iconImage"), "status", Image.Ready)
            tryCompare(findChild(diagnosticButton, "iconImage"), "status", Image.Ready)
        }

        // Nothing is read while the screen is hidden; opening it reads the stored setting once.
        function test_switchShowsStoredSetting_data() {
            return [
                { tag: "off on a new database", stored: false },
                { tag: "stored on", stored: true }
            ]
        }

        function test_switchShowsStoredSetting(data) {
            dokManager.setReturnValue("getAutoExtract", data.stored)
            compare(switch1.checked, false)
            compare(dokManager.callCount("getAutoExtract"), 0)
            openSettings()
            compare(switch1.checked, data.stored)
            compare(dokManager.callCount("getAutoExtract"), 1)
            leaveSettings()
            compare(switch1.checked, false)
            compare(dokManager.callCount("getAutoExtract"), 1)
        }

        function test_switchOnSurvivesLeavingTheScreen() {
            openSettings()
            compare(switch1.checked, false)
            testEnvironment.clearLog()
            mouseClick(switch1)
            compare(switch1.checked, true)
            compare(testEnvironment.logLines, ["onCheckedChanged : true"])
            compare(dokManager.callsOf("setAutoExtract"), [[true]])

            leaveSettings()
            compare(switch1.checked, false)
            mouseClick(part("mainMenuButtonInformations"))
            openSettings()
            compare(switch1.checked, true)
            compare(dokManager.callsOf("setAutoExtract"), [[true]])
            compare(testEnvironment.logLines, ["onCheckedChanged : true"])

            mouseClick(switch1)
            compare(switch1.checked, false)
            compare(testEnvironment.logLines, ["onCheckedChanged : true", "onCheckedChanged : false"])
            compare(dokManager.callsOf("setAutoExtract"), [[true], [false]])
            leaveSettings()
            openSettings()
            compare(switch1.checked, false)
            compare(dokManager.callsOf("setAutoExtract"), [[true], [false]])
        }

        // The click's position stays until the screen is shown again, then the stored value wins.
        function test_switchShowsStoredValueAfterFailedStore() {
            dokManager.setReturnValue("setAutoExtract", false)
            openSettings()
            mouseClick(switch1)
            compare(switch1.checked, true)
            compare(dokManager.callsOf("setAutoExtract"), [[true]])
            leaveSettings()
            openSettings()
            compare(switch1.checked, false)
        }

        function test_settingsClickWhileVisibleDoesNotReread() {
            openSettings()
            mouseClick(switch1)
            dokManager.setReturnValue("getAutoExtract", false)
            mouseClick(part("mainMenuButtonSettings"))
            compare(switch1.checked, true)
            compare(dokManager.callCount("getAutoExtract"), 1)
        }

        function buttonLook(button) {
            return {
                enabled: button.enabled,
                opacity: button.background.opacity,
                label: String(findChild(button, "textItem").color)
            }
        }

        function test_buttonsBeforeAnyDevice() {
            openSettings()
            compare(buttonLook(updateButton), { enabled: false, opacity: 0.3, label: "#808080" })
            compare(buttonLook(diagnosticButton), { enabled: false, opacity: 0.3, label: "#808080" })
            mouseClick(updateButton)
            mouseClick(diagnosticButton)
            compare(window.updateDialogOpenings, 0)
            compare(window.diagnosticDialogOpenings, 0)

            talvik.deviceDiscovered()
            mouseClick(updateButton)
            compare(window.updateDialogOpenings, 1)
        }

        function test_deviceConnectsWhileVisible() {
            openSettings()
            compare(dokManager.callCount("getAutoExtract"), 1)
            talvik.deviceDiscovered()
            compare(buttonLook(updateButton), { enabled: true, opacity: 1, label: "#ffffff" })
            compare(buttonLook(diagnosticButton), { enabled: true, opacity: 1, label: "#ffffff" })
            compare(dokManager.callCount("getAutoExtract"), 1)
        }

        function test_connectionEventsWhileHidden_data() {
            return [
                { tag: "discovered", events: ["deviceDiscovered"], enabled: true },
                { tag: "discovered twice", events: ["deviceDiscovered", "deviceDiscovered"], enabled: true },
                { tag: "lost", events: ["deviceDiscovered", "connectionLost"], enabled: false },
                { tag: "lost twice", events: ["deviceDiscovered", "connectionLost", "connectionLost"], enabled: false },
                { tag: "found again", events: ["deviceDiscovered", "connectionLost", "deviceDiscovered"], enabled: true }
            ]
        }

        function test_connectionEventsWhileHidden(data) {
            compare(part("settingsView").visible, false)
            for (var event of data.events)
                talvik[event]()
            openSettings()
            compare(updateButton.enabled, data.enabled)
            compare(diagnosticButton.enabled, data.enabled)
        }

        function test_buttonsOpenTheirDialogs() {
            talvik.deviceDiscovered()
            openSettings()
            mouseClick(updateButton)
            compare(window.updateDialogOpenings, 1)
            compare(window.diagnosticDialogOpenings, 0)
            mouseClick(diagnosticButton)
            compare(window.updateDialogOpenings, 1)
            compare(window.diagnosticDialogOpenings, 1)
        }
    }
}
