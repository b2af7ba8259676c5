#include "startfile.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Exits the event loop with `otherwise` as its first posted event. Posted
// events are delivered in order and the last exit() decides the code, so a
// failure report queued after this one still ends the loop with -1.
static void postExitCode(int otherwise)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [otherwise] { QCoreApplication::exit(otherwise); },
        Qt::QueuedConnection);
}

// The engine's own reports of the failed loads are expected here.
static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

class TestStartFile : public QObject
{
    Q_OBJECT

private slots:
    void exitCode_data();
    void exitCode();
};

void TestStartFile::exitCode_data()
{
    QTest::addColumn<QString>("startFile");
    QTest::addColumn<QString>("loadedFile");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("start file gives a root object") << "good.qml"
                                                    << "good.qml" << 7;
    QTest::newRow("start file missing") << "missing.qml"
                                        << "missing.qml" << -1;
    QTest::newRow("start file broken") << "broken.qml"
                                       << "broken.qml" << -1;
    QTest::newRow("another file fails") << "good.qml"
                                        << "broken.qml" << 7;
}

void TestStartFile::exitCode()
{
    QFETCH(QString, startFile);
    QFETCH(QString, loadedFile);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile good(dir.filePath("good.qml"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write("import QtQuick\nItem {}\n");
    good.close();
    QFile broken(dir.filePath("broken.qml"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("import QtQuick\nItem { this is not QML }\n");
    broken.close();

    QQmlApplicationEngine engine;
    QSignalSpy created(&engine, &QQmlApplicationEngine::objectCreated);
    const QUrl startUrl = QUrl::fromLocalFile(dir.filePath(startFile));
    exitWhenStartFileFails(engine, startUrl, *QCoreApplication::instance());
    postExitCode(7);
    if (loadedFile != startFile)
        engine.load(startUrl);
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    engine.load(QUrl::fromLocalFile(dir.filePath(loadedFile)));
    qInstallMessageHandler(previous);
    // Local files are loaded at once: every outcome is reported, its handler queued behind the exit code.
    QCOMPARE(created.count(), loadedFile != startFile ? 2 : 1);
    QCOMPARE(QCoreApplication::exec(), exitCode);
}

QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
