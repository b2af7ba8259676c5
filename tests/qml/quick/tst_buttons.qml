import QtQuick
import QtTest
import content

// Pressed and disabled looks of the two button types, and their click function.
StandInWindow {
    id: window

    property int clicks: 0

    Item {
        id: holder
        width: 600
        height: 400
    }

    Component {
        id: menuButtonComponent
        MainMenuButton {
            function functionOnClicked() {
                window.clicks += 1
            }
            height: 64
            labelButton: "Settings"
            iconPath: "images/settings.png"
        }
    }

    Component {
        id: coloredMenuButtonComponent
        MainMenuButton {
            function functionOnClicked() {
                window.clicks += 1
            }
            height: 60
            labelButton: "Download"
            buttonColor: "#009933"
            iconPath: "images/download_icon.png"
        }
    }

    Component {
        id: infosButtonComponent
        InfosButton {
            function functionOnClicked() {
                window.clicks += 1
            }
            labelButton: "FAQ"
            iconPath: "../images/info.png"
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            window.clicks = 0
        }

        function components() {
            return { menu: menuButtonComponent, coloredMenu: coloredMenuButtonComponent, infos: infosButtonComponent }
        }

        function look(button) {
            return {
                state: button.background.state,
                fill: String(button.background.color),
                border: String(button.background.border.color),
                opacity: button.background.opacity,
                label: String(findChild(button, "textItem").color)
            }
        }

        function test_look_data() {
            return [
                { tag: "menu normal", button: "menu", enabled: true, pressed: false,
                  look: { state: "normal", fill: "#158fa7", border: "#158fa7", opacity: 1, label: "#ffffff" } },
                { tag: "menu pressed", button: "menu", enabled: true, pressed: true,
                  look: { state: "down", fill: "#a0a0a0", border: "#a0a0a0", opacity: 1, label: "#ffffff" } },
                { tag: "menu disabled", button: "menu", enabled: false, pressed: false,
                  look: { state: "normal", fill: "#158fa7", border: "#158fa7", opacity: 0.3, label: "#ffffff" } },
                { tag: "coloured normal", button: "coloredMenu", enabled: true, pressed: false,
                  look: { state: "normal", fill: "#009933", border: "#158fa7", opacity: 1, label: "#ffffff" } },
                { tag: "coloured pressed", button: "coloredMenu", enabled: true, pressed: true,
                  look: { state: "down", fill: "#a0a0a0", border: "#a0a0a0", opacity: 1, label: "#ffffff" } },
                { tag: "infos normal", button: "infos", enabled: true, pressed: false,
                  look: { state: "normal", fill: "#158fa7", border: "#158fa7", opacity: 1, label: "#ffffff" } },
                { tag: "infos pressed", button: "infos", enabled: true, pressed: true,
                  look: { state: "down", fill: "#a0a0a0", border: "#a0a0a0", opacity: 1, label: "#ffffff" } },
                { tag: "infos disabled", button: "infos", enabled: false, pressed: false,
                  look: { state: "normal", fill: "#158fa7", border: "#158fa7", opacity: 0.3, label: "#808080" } }
            ]
        }

        // The look while pressed, then the normal look again after release: one click counted
        // (none when disabled).
        function test_look(data) {
            var button = createTemporaryObject(components()[data.button], holder, { enabled: data.enabled })
            verify(button)
            if (data.pressed)
                mousePress(button)
            compare(look(button), data.look)
            if (data.pressed)
                mouseRelease(button)
            else
                mouseClick(button)
            compare(button.background.state, "normal")
            compare(window.clicks, data.enabled ? 1 : 0)
        }

        function test_geometry_data() {
            return [
                { tag: "menu", button: "menu", x: 0, width: 600, height: 64 },
                { tag: "coloured menu", button: "coloredMenu", x: 0, width: 600, height: 60 },
                { tag: "infos", button: "infos", x: 180, width: 240, height: 80 }
            ]
        }

        function test_geometry(data) {
            var button = createTemporaryObject(components()[data.button], holder)
            compare(button.x, data.x)
            compare(button.width, data.width)
            compare(button.height, data.height)
            // The coloured background covers the whole button, without the style's insets.
            const background = button.background
            compare([background.x, background.y, background.width, background.height],
                    [0, 0, data.width, data.height])
            var icon = findChild(button, "iconImage")
            tryCompare(icon, "status", Image.Ready)
            compare(icon.width, 35)
            compare(icon.height, 35)
            var content = button.contentItem
            var iconBox = icon.mapToItem(content, 0, 0)
            compare(iconBox.x + icon.width, content.width)
            fuzzyCompare(iconBox.y + icon.height / 2, content.height / 2, 0.5)
            var label = findChild(button, "textItem")
            compare(label.width, content.width)
            compare(label.height, content.height)
            compare(label.text, button.labelButton)
        }
    }
}
