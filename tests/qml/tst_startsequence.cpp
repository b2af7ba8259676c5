#include "standindokmanager.h"
#include "standintalvik.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The QML modules are imported as static plugins, so "import Brindock" resolves from the linked
// code and the resources.
Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

// Milliseconds, the limit for each wait on windows below.
const int windowTimeout = 30000;

// Masking with WindowType_Mask compares only the window type, so extra hint flags do not stop a
// match; the first visible match wins.
QQuickWindow *visibleWindow(Qt::WindowType type)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && (window->flags() & Qt::WindowType_Mask) == type)
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

QList<QWindow *> visibleWindows()
{
    QList<QWindow *> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            windows.append(window);
    }
    return windows;
}

// findChildren searches the whole item tree of the window, and inherits() matches subclasses by
// meta-object class name.
QQuickItem *findItemOfClass(QQuickWindow *window, const char *className)
{
    const QList<QQuickItem *> items = window->findChildren<QQuickItem *>();
    for (QQuickItem *item : items) {
        if (item->inherits(className))
            return item;
    }
    return nullptr;
}

} // namespace

class TestStartSequence : public QObject
{
    Q_OBJECT

public:
    // The main window's size lines are checked below.
    static void initMain() { qputenv("QT_LOGGING_RULES", "*.debug=false;qml.debug=true"); }

private slots:
    void initTestCase();
    void splashThenMainWindow();
    void constants();

private:
    // The context properties must be set before loading, because the QML refers to them when it is
    // created.
    void prepare(QQmlApplicationEngine &engine)
    {
        engine.addImportPath(":/");
        engine.rootContext()->setContextProperty("talvik", &talvik);
        engine.rootContext()->setContextProperty("dokManager", &controller);
    }

    // These live as long as the test object, so their call counts carry over from one test
    // function to the next.
    StandInTalvik talvik;
    StandInDokManager controller;
};

void TestStartSequence::initTestCase()
{
    // addApplicationFont returns -1 on failure; the font's first family then becomes the
    // application default.
    const int id = QFontDatabase::addApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    QVERIFY(id != -1);
    QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(id).first()));
}

void TestStartSequence::splashThenMainWindow()
{
    bool splashVisibleAtInit = false;
    // Notes whether the splash was still visible at the moment init was recorded; it is connected
    // before loading so the first call is caught.
    connect(&controller, &CallRecorder::called, this, [&](const QString &name) {
        if (name == QLatin1String("init"))
            splashVisibleAtInit = visibleWindow(Qt::SplashScreen) != nullptr;
    });
    QQmlApplicationEngine engine;
    prepare(engine);
    // Any warning during the rest of the test, from QML or elsewhere, fails it.
    QTest::failOnWarning(QRegularExpression(".*"));
    engine.load(QUrl::fromLocalFile(MAIN_QML));
    QCOMPARE(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();
    // The root object is an item rather than a window, so the windows are looked up among the
    // top-level ones.
    QVERIFY(!root->isWindowType());
    QVERIFY(qobject_cast<QQuickItem *>(root));

    // Splash phase: the splash window alone, frameless and application-modal.
    QPointer<QQuickWindow> splash = visibleWindow(Qt::SplashScreen);
    QVERIFY(splash);
    QCOMPARE(visibleWindows(), QList<QWindow *>{splash});
    QCOMPARE(splash->flags(), Qt::WindowFlags(Qt::SplashScreen));
    QCOMPARE(splash->modality(), Qt::ApplicationModal);
    QCOMPARE(splash->size(), QSize(567, 756));
    QQuickItem *picture = findItemOfClass(splash, "QQuickImage");
    QVERIFY(picture);
    QCOMPARE(picture->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(picture->property("sourceSize").toSize(), QSize(1250, 1668));
    // The image is loaded at source size first; the wait lets it scale to the window.
    QTRY_COMPARE_WITH_TIMEOUT(picture->size(), QSizeF(567, 756), windowTimeout);
    // During the splash the controller has not been started yet.
    QCOMPARE(controller.callCount("init"), 0);

    // Two seconds later the main window is built; it starts the controller
    // while the splash is still shown, then the two switch.
    QTest::ignoreMessage(QtDebugMsg, "800 and 1280");
    // Each ignoreMessage absorbs one occurrence, so this line is expected twice; initMain keeps
    // qml debug output on so the lines are printed.
    QTest::ignoreMessage(QtDebugMsg, "800 and 1280");
    QTRY_COMPARE_WITH_TIMEOUT(controller.callCount("init"), 1, windowTimeout);
    QVERIFY(splashVisibleAtInit);
    // The splash must be destroyed, not merely hidden.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), windowTimeout);

    QQuickWindow *main = visibleWindow(Qt::Window);
    QVERIFY(main);
    QCOMPARE(visibleWindows(), QList<QWindow *>{main});
    QCOMPARE(main->title(), QStringLiteral("Velmora Quorix"));
    QCOMPARE(main->size(), QSize(1280, 800));
    QCOMPARE(main->minimumSize(), QSize(1280, 800));
    QCOMPARE(main->property("appWindow").value<QObject *>(), main);
    QCOMPARE(controller.callCount("init"), 1);
    QCOMPARE(controller.callCount("close"), 0);

    // Closing the window calls close on the controller before the next line is checked.
    main->close();
    QCOMPARE(controller.callCount("close"), 1);
}

void TestStartSequence::constants()
{
    QQmlApplicationEngine engine;
    prepare(engine);
    QQmlComponent component(&engine);
    // The inline component exposes the Constants singleton as a property, so C++ can reach it.
    component.setData(
        "import QtQuick\nimport Brindock\nQtObject { property QtObject constants: Constants }\n",
        QUrl("qrc:/tst_constants.qml"));
    // create() returns null on error, and the message then shows the component's errors.
    std::unique_ptr<QObject> reader(component.create());
    QVERIFY2(reader, qPrintable(component.errorString()));
    QObject *constants = reader->property("constants").value<QObject *>();
    QVERIFY(constants);

    QCOMPARE(constants->property("width").toInt(), 1280);
    QCOMPARE(constants->property("height").toInt(), 800);
    const QFont font = constants->property("font").value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(font.pointSizeF(), 12.0);
    QCOMPARE(font.bold(), false);
    const QFont fontMenu = constants->property("fontMenu").value<QFont>();
    QCOMPARE(fontMenu.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(fontMenu.pointSizeF(), 12.0);
    QCOMPARE(fontMenu.bold(), true);
    QCOMPARE(constants->property("backgroundColor").value<QColor>(), QColor("#ffffff"));
    QCOMPARE(constants->property("secondary").value<QColor>(), QColor("#158FA7"));
    QCOMPARE(constants->property("secondary_clicked").value<QColor>(), QColor("#a0a0a0"));
    QCOMPARE(constants->property("accent").value<QColor>(), QColor("#416b66"));

    const QMetaObject *meta = constants->metaObject();
    for (const char *name : {"width", "height", "font", "fontMenu", "backgroundColor", "secondary",
                             "secondary_clicked", "accent"}) {
        // A name that is not found gives index -1 and an invalid property, so a missing constant
        // fails just as a writable one does.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid() && !property.isWritable(), name);
    }
}

QTEST_MAIN(TestStartSequence)
#include "tst_startsequence.moc"
