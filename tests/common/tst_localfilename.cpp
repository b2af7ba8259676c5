/*
 * Checks computelocalFilename, which joins a folder URL, as a folder dialog gives it, and a file
 * name into a local path. A data table covers a file URL, an escaped blank, a raw blank and a
 * plain path that is not a URL. A second test writes a file in a temporary folder and reads it
 * back through the computed name.
 */
#include "localfilename.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestLocalFilename : public QObject
{
    Q_OBJECT

private slots:
    void folderUrlAndName_data();
    void folderUrlAndName();
    void namesAFileInTheChosenFolder();
};

void TestLocalFilename::folderUrlAndName_data()
{
    // Expected paths are built with the platform's native separator, so the rows hold on any
    // platform.
    const QString separator = QDir::separator();
    QTest::addColumn<QString>("folderUrl");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "file:///tmp/pkg"
                            << "qln-wqx.bin"
                            << "/tmp/pkg" + separator + "qln-wqx.bin";
    QTest::newRow("escaped blank") << "file:///tmp/my%20pkg"
                                   << "qln-wqx.hash"
                                   << "/tmp/my pkg" + separator + "qln-wqx.hash";
    QTest::newRow("blank as the dialog may give it") << "file:///tmp/my pkg"
                                                     << "qln-wqx.sign"
                                                     << "/tmp/my pkg" + separator + "qln-wqx.sign";
    // For a plain path that is not a file URL, the expected result drops the folder and keeps only
    // the separator and the name.
    QTest::newRow("not a file url") << "/tmp/pkg"
                                    << "qln-wqx.bin" << separator + "qln-wqx.bin";
}

void TestLocalFilename::folderUrlAndName()
{
    QFETCH(QString, folderUrl);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(computelocalFilename(folderUrl, fileName), expected);
}

// The name opens the file in the folder a folder dialog returned.
void TestLocalFilename::namesAFileInTheChosenFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile written(folder.filePath("qln-wqx.bin"));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write("image");
    written.close();
    QFile read(computelocalFilename(QUrl::fromLocalFile(folder.path()).toString(), "qln-wqx.bin"));
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("image"));
}

QTEST_GUILESS_MAIN(TestLocalFilename)
#include "tst_localfilename.moc"
