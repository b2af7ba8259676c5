import QtQuick
import QtTest
import content

// The device box: its three texts driven by the driver's signals, its place at the bottom of the
// side menu, and the Download button.
StandInWindow {
    id: window

    Item {
        id: frame
    }

    Component {
        id: screenComponent
        Screen01 {}
    }

    Component {
        id: boxComponent
        DeviceBox {}
    }

    TestCase {
        name: "DeviceBox"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            talvik.clearCalls()
            talvik.resetReturnValues()
        }

        function part(root, name) {
            var item = findChild(root, name)
            verify(item, name)
            return item
        }

        function geometry(item, root) {
            var origin = item.mapToItem(root, 0, 0)
            return { x: origin.x, y: origin.y, width: item.width, height: item.height }
        }

        function shownTexts(box) {
            return [part(box, "deviceGroupBox").title, part(box, "statusText").text, part(box, "nameText").text,
                    part(box, "versionText").text]
        }

        // Each event is [signal name, argument...], emitted in order on the stand-in driver.
        function test_texts_data() {
            return [
                { tag: "before any answer", events: [],
                  texts: ["Device", "Status: Pending", "Serial Number: None", "Version: None"] },
                { tag: "discovered, no answer yet", events: [["deviceDiscovered"]],
                  texts: ["Device", "Status: Connected", "Serial Number: None", "Version: None"] },
                { tag: "identity received", events: [["deviceDiscovered"], ["receivedDeviceSerialNumber", "12345a678"],
                                                     ["receivedDeviceVersion", "2.1.0"]],
                  texts: ["Device", "Status: Connected", "Serial Number: 12345a678", "Version: 2.1.0"] },
                { tag: "empty serial and version", events: [["deviceDiscovered"], ["receivedDeviceSerialNumber", ""],
                                                            ["receivedDeviceVersion", ""]],
                  texts: ["Device", "Status: Connected", "Serial Number: ", "Version: "] },
                { tag: "second answers replace", events: [["receivedDeviceSerialNumber", "A1"], ["receivedDeviceVersion", "1.0.0"],
                                                          ["receivedDeviceSerialNumber", "B2"], ["receivedDeviceVersion", "1.1.0"]],
                  texts: ["Device", "Status: Pending", "Serial Number: B2", "Version: 1.1.0"] },
                { tag: "lost resets all", events: [["deviceDiscovered"], ["receivedDeviceSerialNumber", "12345a678"],
                                                   ["receivedDeviceVersion", "2.1.0"], ["connectionLost"]],
                  texts: ["Device", "Status: Pending", "Serial Number: None", "Version: None"] },
                { tag: "lost with nothing set", events: [["connectionLost"]],
                  texts: ["Device", "Status: Pending", "Serial Number: None", "Version: None"] },
                { tag: "lost after status only", events: [["deviceDiscovered"], ["connectionLost"]],
                  texts: ["Device", "Status: Pending", "Serial Number: None", "Version: None"] },
                { tag: "next discovery after loss", events: [["deviceDiscovered"], ["receivedDeviceVersion", "2.1.0"],
                                                             ["connectionLost"], ["deviceDiscovered"]],
                  texts: ["Device", "Status: Connected", "Serial Number: None", "Version: None"] },
                { tag: "markup kept as text", events: [["receivedDeviceSerialNumber", "<b>S</b>"], ["receivedDeviceVersion", "1<br>2"]],
                  texts: ["Device", "Status: Pending", "Serial Number: <b>S</b>", "Version: 1<br>2"] }
            ]
        }

        function test_texts(data) {
            var box = createTemporaryObject(boxComponent, frame)
            verify(box)
            for (var event of data.events)
                talvik[event[0]].apply(talvik, event.slice(1))
            compare(shownTexts(box), data.texts)
        }

        // A device text holding markup is drawn as its characters: one line, tags visible.
        function test_deviceTextsAreNotRichText() {
            var box = createTemporaryObject(boxComponent, frame)
            var versionText = part(box, "versionText")
            var nameText = part(box, "nameText")
            talvik.receivedDeviceVersion("1<br>2")
            compare(versionText.lineCount, 1)
            var plainWidth = nameText.contentWidth
            talvik.receivedDeviceSerialNumber("<i></i>")
            verify(nameText.contentWidth > plainWidth)
        }

        function test_layout_data() {
            return [
                { tag: "1280x800 group", w: 1280, h: 800, item: "deviceGroupBox", x: 5, y: 597, width: 245, height: 198 },
                { tag: "1280x800 backdrop", w: 1280, h: 800, item: "deviceBackdrop", x: 5, y: 602, width: 245, height: 198 },
                { tag: "1600x1000 group", w: 1600, h: 1000, item: "deviceGroupBox", x: 5, y: 745, width: 309, height: 250 },
                { tag: "1600x1000 backdrop", w: 1600, h: 1000, item: "deviceBackdrop", x: 5, y: 750, width: 309, height: 250 }
            ]
        }

        function test_layout(data) {
            frame.width = data.w
            frame.height = data.h
            var screen = createTemporaryObject(screenComponent, frame)
            var box = geometry(part(screen, data.item), screen)
            fuzzyCompare(box.x, data.x, 0.001, "x")
            fuzzyCompare(box.y, data.y, 0.001, "y")
            fuzzyCompare(box.width, data.width, 0.001, "width")
            fuzzyCompare(box.height, data.height, 0.001, "height")
        }

        // The three lines and the Download button fit inside the group, the button across its width.
        function test_contentFitsTheGroup_data() {
            return [
                { tag: "1280x800", w: 1280, h: 800 },
                { tag: "1600x1000", w: 1600, h: 1000 }
            ]
        }

        function test_contentFitsTheGroup(data) {
            frame.width = data.w
            frame.height = data.h
            var screen = createTemporaryObject(screenComponent, frame)
            var group = part(screen, "deviceGroupBox")
            var content = geometry(group.contentItem, screen)
            var button = geometry(part(screen, "downloadButton"), screen)
            compare(button.height, 60)
            fuzzyCompare(button.x, content.x, 0.001)
            fuzzyCompare(button.width, content.width, 0.001)
            verify(button.y + button.height <= content.y + content.height,
                   "button bottom " + (button.y + button.height) + " below " + (content.y + content.height))
            var versionText = geometry(part(screen, "versionText"), screen)
            verify(versionText.y + versionText.height < button.y)
        }

        // A serial number or version longer than the box ends in an ellipsis inside the group,
        // short of the side menu's divider.
        function test_longTextsStayInTheGroup_data() {
            return [
                { tag: "serial number", signal: "receivedDeviceSerialNumber", text: "nameText" },
                { tag: "version", signal: "receivedDeviceVersion", text: "versionText" }
            ]
        }

        function test_longTextsStayInTheGroup(data) {
            frame.width = 1280
            frame.height = 800
            var screen = createTemporaryObject(screenComponent, frame)
            var group = part(screen, "deviceGroupBox")
            talvik[data.signal]("1.5.0" + "X".repeat(300))
            var shown = part(screen, data.text)
            verify(shown.truncated)
            var content = geometry(group.contentItem, screen)
            var box = geometry(shown, screen)
            verify(box.x >= content.x)
            verify(box.x + shown.contentWidth <= content.x + content.width,
                   "text ends at " + (box.x + shown.contentWidth) + ", the group's content at " + (content.x + content.width))
            compare(shown.lineCount, 1)
        }

        function test_downloadLook() {
            var box = createTemporaryObject(boxComponent, frame)
            var button = part(box, "downloadButton")
            compare(button.text, "Download")
            compare(button.background.color, "#009933")
            compare(part(button, "textItem").color, "#ffffff")
            tryCompare(part(button, "iconImage"), "status", Image.Ready)
        }

        function test_downloadWhilePending() {
            frame.width = 1280
            frame.height = 800
            var screen = createTemporaryObject(screenComponent, frame)
            compare(part(screen, "statusText").text, "Status: Pending")
            var button = part(screen, "downloadButton")
            mouseClick(button)
            compare(talvik.callsOf("extractVentilations"), [[]])
            mouseClick(button)
            compare(talvik.callCount("extractVentilations"), 2)
            compare(talvik.callNames(), ["extractVentilations", "extractVentilations"])
        }
    }
}
