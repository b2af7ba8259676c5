// The ventilation screen in the real QML engine with the real controller and a real database.
#include "database.h"
#include "logcapture.h"
#include "programobjects.h"
#include "serialportcommunication.h"
#include "storedventilations.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

// The screen as the main view holds it, 1024 x 800 at the main window's minimum size.
const QByteArray screenDocument = R"(
import QtQuick
import content
Window {
    id: window
    property var appWindow: window
    signal uncheckAll
    function sendVentilationNumberToRemove() {}
    function sendAskToExportVentilation() {}
    width: 1024
    height: 800
    visible: true
    VentilationsView {}
}
)";

} // namespace

class TestVentilationScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fortyOneStoredVentilations();

private:
    QTemporaryDir folder;
    ProgramObjects *program = nullptr;
    Database *database = nullptr;
    Talvik *talvik = nullptr;
    TasksManager *manager = nullptr;
};

void TestVentilationScreen::initTestCase()
{
    // The style is set before any engine exists, so the Material style applies when the screen's
    // controls are first created.
    QQuickStyle::setStyle("Material");
    // addApplicationFont gives -1 when the font cannot be loaded. The check comes first so that
    // applicationFontFamilies(font).first() never runs on a failed id.
    const int font = QFontDatabase::addApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    QVERIFY(font != -1);
    QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).first()));

    QVERIFY(folder.isValid());
    // The three pointers below alias members of program. They stay valid until program is deleted
    // in cleanupTestCase, and no longer.
    program = new ProgramObjects(new SerialPortCommunication(nullptr), folder.filePath("brindock.db"));
    database = &program->db;
    talvik = &program->talvik;
    manager = &program->dokManager;
    LogCapture quiet;
    database->init(folder.filePath("brindock.db"));
    // storeVentilations returns how many rows it stored. With 41 rows at eight per page there are
    // five full pages and one page holding a single row, so the pager must show six pages.
    QCOMPARE(storeVentilations(database, 41), 41);
}

void TestVentilationScreen::cleanupTestCase()
{
    LogCapture quiet;
    // The database and the driver are closed before program is deleted. removeDatabase comes last,
    // once no QSqlDatabase object still uses the default connection, because Qt warns about a
    // connection still in use.
    database->close();
    talvik->close(); // deletes the link objects it was built on
    delete program;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestVentilationScreen::fortyOneStoredVentilations()
{
    // Every message matches ".*", so any warning while the screen loads or runs, such as a QML
    // binding or type error, fails the test instead of passing unnoticed.
    QTest::failOnWarning(QRegularExpression(".*"));
    QQmlApplicationEngine engine;
    engine.addImportPath(":/");
    // The context properties must exist before loadData, because the screen's bindings read talvik
    // and dokManager while its items are created.
    engine.rootContext()->setContextProperty("talvik", talvik);
    engine.rootContext()->setContextProperty("dokManager", manager);
    engine.loadData(screenDocument);
    // Exactly one root object means the document compiled and its Window was created.
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QVERIFY(window);
    // Waiting for exposure makes item geometry and scene mapping valid before sizes are read and
    // the click is placed.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    {
        LogCapture quiet;
        // The model is filled from the database only after the screen exists. The page count, list
        // count and selection below all come from this call.
        manager->updateVentilations();
    }

    QObject *tools = window->findChild<QObject *>("ventilationsTools");
    QObject *list = window->findChild<QObject *>("ventilationsList");
    auto *listView = window->findChild<QQuickItem *>("listView");
    QVERIFY(tools && list && listView);
    // ceil(41 / 8) = 6 pages.
    QCOMPARE(tools->property("numberOfPage").toInt(), 6);
    // The first page's button starts out selected.
    QVERIFY(window->findChild<QObject *>("button1")->property("selected").toBool());
    QCOMPARE(list->property("ventilationsPerPage").toInt(), 8);
    QCOMPARE(listView->property("count").toInt(), 41);
    // All 41 rows are in the list view and it starts scrolled to the top.
    QCOMPARE(listView->property("contentY").toReal(), 0.0);

    // A screenshot is saved only when the variable names a file. Otherwise this step is skipped.
    const QString screenshot = qEnvironmentVariable("VELMORA_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QVERIFY(window->grabWindow().save(screenshot));
    }

    auto *selectAll = window->findChild<QQuickItem *>("selectAllBox");
    QVERIFY(selectAll);
    // QTest::mouseClick on a window takes window coordinates, so the box's centre is mapped from
    // item coordinates into the scene.
    const QPointF centre = selectAll->mapToScene(QPointF(selectAll->width() / 2, selectAll->height() / 2));
    {
        LogCapture quiet;
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }
    QVERIFY(selectAll->property("checked").toBool());
    // Select-all selects all 41 stored ventilations, not only the eight on the visible page.
    QCOMPARE(manager->getVentilationNumberSelected(), 41);
}

QTEST_MAIN(TestVentilationScreen)
#include "tst_ventilationscreen.moc"
