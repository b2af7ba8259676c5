import QtQuick
import QtTest

// The main window itself: its title, size and size log, and the controller's init and close as
// the window opens and closes.
Item {
    id: root

    MainWindowTestCase {
        id: testCase
        name: "MainWindowSetup"

        function test_windowSizeAndLog() {
            compare(app.title, "Velmora Quorix")
            compare(app.width, 1280)
            compare(app.height, 800)
            compare(app.minimumWidth, 1280)
            compare(app.minimumHeight, 800)
            compare(app.appWindow, app)
            verify(app.visible)
            const screen = findChild(app, "mainScreen")
            verify(screen)
            app.width = 1400
            tryCompare(testEnvironment, "logLines", ["800 and 1400"])
            app.height = 900
            tryCompare(testEnvironment, "logLines", ["800 and 1400", "900 and 1400"])
            // The screen layout fills the window.
            tryCompare(screen, "width", 1400)
            tryCompare(screen, "height", 900)
        }

        function test_controllerFollowsTheWindow() {
            // The screens inside make calls of their own; the window's are init and close.
            function windowCalls() {
                return dokManager.callNames().filter(name => name === "init" || name === "close")
            }
            const another = createTemporaryObject(appComponent, root)
            compare(windowCalls(), ["init"])
            compare(testEnvironment.logLines.filter(line => line.indexOf(" and ") > 0),
                    ["800 and 1280", "800 and 1280"])
            another.close()
            compare(windowCalls(), ["init", "close"])
        }
    }
}
