#include "startfile.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Runs the application's event loop until something ends it; a timer ends
// it with `otherwise` when nothing does.
static int runEventLoop(int otherwise)
{
    QTimer::singleShot(200, QCoreApplication::instance(), [otherwise] { QCoreApplication::exit(otherwise); });
    return QCoreApplication::exec();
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
    const QUrl startUrl = QUrl::fromLocalFile(dir.filePath(startFile));
    exitWhenStartFileFails(engine, startUrl, *QCoreApplication::instance());
    if (loadedFile != startFile)
        engine.load(startUrl);
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    engine.load(QUrl::fromLocalFile(dir.filePath(loadedFile)));
    qInstallMessageHandler(previous);
    QCOMPARE(runEventLoop(7), exitCode);
}

QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
