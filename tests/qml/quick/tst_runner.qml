import QtQuick
import QtTest

// What every Qt Quick test relies on: the stand-ins, the program's style and font, and the
// capture of external URLs.
TestCase {
    id: testCase
    name: "Runner"

    property int discoveries: 0

    Connections {
        target: talvik
        function onDeviceDiscovered() {
            testCase.discoveries += 1
        }
    }

    function test_standInsArePublished() {
        verify(talvik)
        verify(dokManager)
        talvik.deviceDiscovered()
        compare(discoveries, 1)
        talvik.extractVentilations()
        compare(talvik.callNames(), ["extractVentilations"])
    }

    function test_returnValuesAreSettable() {
        compare(dokManager.getDokVersion(), "1.4.0")
        dokManager.setReturnValue("getDokVersion", "9.9.9")
        compare(dokManager.getDokVersion(), "9.9.9")
        dokManager.resetReturnValues()
        dokManager.addVentilationId(4)
        dokManager.addVentilationId(4)
        dokManager.addVentilationId(7)
        compare(dokManager.getVentilationNumberSelected(), 2)
        compare(dokManager.callsOf("addVentilationId"), [[4], [4], [7]])
        dokManager.resetSelectedVentilations()
        compare(dokManager.getVentilationNumberSelected(), 0)
    }

    function test_styleAndFont() {
        compare(testEnvironment.styleName, "Material")
        compare(Qt.application.font.family, "DejaVu Sans")
    }

    function test_externalUrlsAreCaptured() {
        testEnvironment.clearOpenedUrls()
        Qt.openUrlExternally("https://velmora.example/faq-en/")
        Qt.openUrlExternally("file:///tmp/export")
        compare(testEnvironment.openedUrls, ["https://velmora.example/faq-en/", "file:///tmp/export"])
    }

    function test_debugLinesAreCaptured() {
        testEnvironment.clearLog()
        console.log("first line")
        console.log("second " + 2)
        compare(testEnvironment.logLines, ["first line", "second 2"])
    }
}
