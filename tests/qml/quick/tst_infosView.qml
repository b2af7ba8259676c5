import QtQuick
import QtTest
import content

// The information screen inside the real screen layout: its buttons, footer and links.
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
        name: "InfosView"
        when: windowShown

        property var screen
        property var infosView

        function init() {
            failOnWarning(/.?/)
            dokManager.resetReturnValues()
            dokManager.clearCalls()
            testEnvironment.clearOpenedUrls()
            createScreen(1280, 800)
        }

        function createScreen(width, height) {
            frame.width = width
            frame.height = height
            screen = createTemporaryObject(screenComponent, frame)
            verify(screen)
            infosView = part("infosView")
            findChild(screen, "mainView").changeScreen("informations")
            verify(infosView.visible)
        }

        function part(name) {
            var item = findChild(screen, name)
            verify(item, name)
            return item
        }

        function test_layout_data() {
            return [
                { tag: "1280x800 screen", w: 1280, h: 800, item: "infosView", x: 0, y: 0, width: 1024, height: 800 },
                { tag: "1280x800 FAQ", w: 1280, h: 800, item: "faqButton", x: 307.2, y: 100, width: 409.6, height: 80 },
                { tag: "1280x800 legal", w: 1280, h: 800, item: "legalNoticeButton", x: 307.2, y: 190, width: 409.6, height: 80 },
                { tag: "1280x800 about", w: 1280, h: 800, item: "aboutButton", x: 307.2, y: 280, width: 409.6, height: 80 },
                { tag: "1600x1000 screen", w: 1600, h: 1000, item: "infosView", x: 0, y: 0, width: 1280, height: 1000 },
                { tag: "1600x1000 FAQ", w: 1600, h: 1000, item: "faqButton", x: 384, y: 100, width: 512, height: 80 },
                { tag: "1600x1000 legal", w: 1600, h: 1000, item: "legalNoticeButton", x: 384, y: 190, width: 512, height: 80 },
                { tag: "1600x1000 about", w: 1600, h: 1000, item: "aboutButton", x: 384, y: 280, width: 512, height: 80 }
            ]
        }

        function test_layout(data) {
            createScreen(data.w, data.h)
            var item = part(data.item)
            var origin = item.mapToItem(infosView, 0, 0)
            // Centred items are aligned to whole pixels.
            fuzzyCompare(origin.x, data.x, 0.5, "x")
            fuzzyCompare(origin.y, data.y, 0.001, "y")
            fuzzyCompare(item.width, data.width, 0.001, "width")
            fuzzyCompare(item.height, data.height, 0.001, "height")
        }

        function test_buttons_data() {
            return [
                { tag: "FAQ", item: "faqButton", label: "FAQ" },
                { tag: "legal", item: "legalNoticeButton", label: "Legal Notice" },
                { tag: "about", item: "aboutButton", label: "About us" }
            ]
        }

        function test_buttons(data) {
            var button = part(data.item)
            compare(button.text, data.label)
            verify(button.enabled)
            tryCompare(findChild(button, "iconImage"), "status", Image.Ready)
        }

        function test_footer_data() {
            return [
                { tag: "1280x800", w: 1280, h: 800, centreX: 512, bottom: 790 },
                { tag: "1600x1000", w: 1600, h: 1000, centreX: 640, bottom: 990 }
            ]
        }

        function test_footer(data) {
            createScreen(data.w, data.h)
            var footer = part("footerText")
            compare(footer.text, "Velmora Quorix\nVersion: 1.4.0")
            compare(footer.lineCount, 2)
            compare(footer.horizontalAlignment, Text.AlignHCenter)
            var origin = footer.mapToItem(infosView, 0, 0)
            fuzzyCompare(origin.x + footer.width / 2, data.centreX, 0.5)
            fuzzyCompare(origin.y + footer.height, data.bottom, 0.001)
        }

        function test_versionReadOnceAtCreation() {
            compare(dokManager.callCount("getDokVersion"), 1)
            dokManager.setReturnValue("getDokVersion", "9.9.9")
            findChild(screen, "mainView").changeScreen("settings")
            findChild(screen, "mainView").changeScreen("informations")
            compare(part("footerText").text, "Velmora Quorix\nVersion: 1.4.0")
            compare(dokManager.callCount("getDokVersion"), 1)
        }

        function test_links_data() {
            return [
                { tag: "FAQ", item: "faqButton", url: "https://velmora.example/faq-en/" },
                { tag: "legal notice", item: "legalNoticeButton", url: "https://velmora.example/files/legal_notice" },
                { tag: "about us", item: "aboutButton", url: "https://www.velmora.example/en/about/" }
            ]
        }

        function test_links(data) {
            testEnvironment.clearLog()
            mouseClick(part(data.item))
            tryCompare(testEnvironment, "openedUrls", [data.url])
            compare(testEnvironment.logLines, [])
        }
    }
}
