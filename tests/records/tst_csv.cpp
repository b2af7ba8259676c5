/*
 * Checks the CSV export: the text getCSVFile writes, and the path computeCsvFilename derives from
 * a folder URL, a device name and the start date and time. Ventilations are built from synthetic
 * dumps and go through the same parse and derivation steps as loaded ones. Whole files are
 * compared byte for byte with fixtures, and single columns are picked out of the text. Log lines
 * are checked through LogCapture, and failing writes are tried on folders that cannot hold a file.
 */
#include "csv.h"
#include "dumpbuilder.h"
#include "hexParser.h"
#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dumpbuilder;

namespace {

// A ventilation as loadVentilations makes it from a stored body.
Ventilation loaded(const Header &h, const QList<CycleData> &cycles, const QString &deviceName)
{
    // body builds the stored bytes for the header and cycles, so the export sees what parsing and
    // computeDerivedValues make of them rather than hand-set fields.
    Ventilation v = hexVentilationParser(body(h, cycles));
    computeDerivedValues(v);
    v.deviceName = deviceName;
    return v;
}

Ventilation adult30to2()
{
    // The default Header date and time give the 240102_103000 part of the expected file name.
    // flagsA 0x01 with an adult flagsB is what the column test reads as 30:2.
    Header h;
    h.flagsA = 0x01;
    h.flagsB = 0x04;
    return loaded(h,
                  {{1000, 800, 1200, 500, 500, 100, 0},
                   {3500, 800, 1200, 500, 500, 100, 0},
                   {6000, 800, 1200, 6000, 500, 100, 0x80},
                   {14000, 3000, 200, 100, 300, 250, 0}},
                  "00012345");
}

Ventilation childDiagnostic()
{
    Header h;
    // The last minute of 2023, giving 231231_235900 in the file name. flagsA 0x0E sets bits 1 to
    // 3, and flagsB 0x39 marks a child with age field 7.
    h.year = 23;
    h.month = 12;
    h.day = 31;
    h.hour = 23;
    h.minute = 59;
    h.flagsA = 0x0E;
    h.flagsB = 0x39;
    // The cycles include zero times, a tp of 2147483648 (past the signed 32-bit range) and an
    // all-zero cycle. The '/' in the device name becomes '_' in the file name.
    return loaded(h,
                  {{0, 2999, 1, 0, 0, 0, 0},
                   {0, 3000, 0, 0, 400, 100, 0x80},
                   {0, 3000, 0, 0, 350, 100, 0x00},
                   {0, 500, 300, 200, 100, 300, 0},
                   {0, 500, 300, 183, 3, 1, 0},
                   {0, 100, 100, 90000000, 10, 10, 0},
                   {0, 1000, 1000, 2147483648u, 0, 5, 0},
                   {0, 0, 0, 0, 0, 0, 0}},
                  QString::fromUtf8("Zoë/07"));
}

Ventilation withoutCycles()
{
    Header h;
    // Month 13 and hour 24 make the date and the time invalid, so both parts of the file name are
    // empty, as in unkown__.csv. header() alone gives a body with no cycle, so the cycle list
    // stays empty.
    h.month = 13;
    h.hour = 24;
    Ventilation v = hexVentilationParser(header(h));
    computeDerivedValues(v);
    v.deviceName = "unkown";
    return v;
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return "missing fixture " + name.toUtf8();
    return file.readAll();
}

// Writes the file as the export does: a text-mode file and a stream on it.
bool writeCsvFile(const QString &fileName, const Ventilation &ventilation)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    // getCSVFile's own result is not enough, since it reports success on a stream whose file is
    // not open. Flushing before the status check makes buffered write errors show.
    const bool written = getCSVFile(ventilation, stream);
    stream.flush();
    return written && stream.status() == QTextStream::Ok;
}

QString csvText(const Ventilation &ventilation)
{
    QString text;
    QTextStream stream(&text);
    // Writes into a string, so the text can be split without a file.
    getCSVFile(ventilation, stream);
    return text;
}

QStringList ventilationLineColumns(const Ventilation &ventilation)
{
    // Index 1 of the lines is the ventilation line; value gives an empty string when it is
    // missing, which yields one empty column instead of an out-of-range access.
    return csvText(ventilation).split(u'\n').value(1).split(u';');
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeFiles_data();
    void writesWholeFiles();
    void ventilationColumns_data();
    void ventilationColumns();
    void timeColumn_data();
    void timeColumn();
    void fileName_data();
    void fileName();
    void fileNameLogLines();
    void exportIntoUnwritableFolderFails_data();
    void exportIntoUnwritableFolderFails();
};

void TestCsv::writesWholeFiles_data()
{
    QTest::addColumn<Ventilation>("ventilation");
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QString>("fileName");

    // Each row also names the expected file, since the path is checked before the write.
    QTest::newRow("adult 30:2") << adult30to2() << "adult_30_2.csv"
                                << "00012345_240102_103000.csv";
    QTest::newRow("child diagnostic")
        << childDiagnostic() << "child_diagnostic.csv" << QString::fromUtf8("Zoë_07_231231_235900.csv");
    QTest::newRow("no cycles, no date, no time") << withoutCycles() << "no_cycles.csv"
                                                 << "unkown__.csv";
}

void TestCsv::writesWholeFiles()
{
    QFETCH(Ventilation, ventilation);
    QFETCH(QString, fixtureName);
    QFETCH(QString, fileName);

    QTemporaryDir folder;
    // The folder is passed as a file URL, as the export receives it, and must come back as the
    // plain local path plus the file name.
    const QString path = computeCsvFilename(QUrl::fromLocalFile(folder.path()).toString(), ventilation);
    QCOMPARE(path, folder.path() + "/" + fileName);
    QVERIFY(writeCsvFile(path, ventilation));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), fixture(fixtureName));

    // A second export of the same ventilation replaces the file.
    QVERIFY(writeCsvFile(path, ventilation));
    // A single file with the fixture's size shows that the second write replaced the content
    // instead of appending to it or making a second file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{fileName});
    QCOMPARE(QFileInfo(path).size(), fixture(fixtureName).size());
}

void TestCsv::ventilationColumns_data()
{
    QTest::addColumn<int>("flagsA");
    QTest::addColumn<int>("flagsB");
    QTest::addColumn<QStringList>("columns"); // type, size or age, mode, training, frequency mode, leakage

    // Worked cases: flagsB 0x09 sets bit 0 (child) and age field 1, shown as 1-2y. A child shows
    // the age and an adult the size, so 0x07 (size 3, age 0) gives undefined. flagsA bit 2 turns
    // leakage OFF and bit 3 gives AHA (0x0C). Bits 0 and 1 together (0x03) give NA and Blind.
    QTest::newRow("adult continuous")
        << 0x00 << 0x00 << QStringList{"adult", "undefined", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("adult 30:2 small")
        << 0x01 << 0x02 << QStringList{"adult", "Small", "30:2", "Monitored", "ERC", "ON"};
    QTest::newRow("adult tall AHA") << 0x0C << 0x06
                                    << QStringList{"adult", "Tall", "Continuous", "Monitored", "AHA", "OFF"};
    QTest::newRow("child 15:2") << 0x01 << 0x09
                                << QStringList{"child", "1-2y", "15:2", "Monitored", "ERC", "ON"};
    QTest::newRow("child age 2") << 0x00 << 0x11
                                 << QStringList{"child", "2-3y", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("child age 3") << 0x00 << 0x19
                                 << QStringList{"child", "3-4y", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("child age 4") << 0x00 << 0x21
                                 << QStringList{"child", "5-6y", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("child age 5") << 0x00 << 0x29
                                 << QStringList{"child", "7-9y", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("child age 6") << 0x00 << 0x31
                                 << QStringList{"child", "10-11y", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("child age 0") << 0x00 << 0x07
                                 << QStringList{"child", "undefined", "Continuous", "Monitored", "ERC", "ON"};
    QTest::newRow("diagnostic 30:2") << 0x03 << 0x00
                                     << QStringList{"adult", "undefined", "NA", "Blind", "ERC", "ON"};
}

void TestCsv::ventilationColumns()
{
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);
    QFETCH(QStringList, columns);

    Header h;
    h.flagsA = quint8(flagsA);
    h.flagsB = quint8(flagsB);
    // No cycles are needed for the ventilation line. The device name "A;B" is the last field, so
    // it splits into columns 11 and 12.
    const Ventilation v = loaded(h, {}, "A;B");
    const QStringList line = ventilationLineColumns(v);
    // Columns 5 to 10 hold the six fields named beside the data column.
    QCOMPARE(line.mid(5, 6), columns);
    // A ";" in the device name is written as it is and shifts the columns.
    QCOMPARE(line.mid(11), (QStringList{"A", "B"}));
}

void TestCsv::timeColumn_data()
{
    QTest::addColumn<quint32>("before"); // tp of the first cycle: the elapsed time of the second
    QTest::addColumn<QString>("time");

    // The time is hours, minutes, seconds and hundredths, with the remaining milliseconds cut off:
    // 61234 ms is 1 min 1 s 234 ms, written 00:01:01:23. From 24 h on, the column no longer has
    // that form, and the rows pin what it holds.
    QTest::newRow("0") << 0u << "00:00:00:00";
    QTest::newRow("2500") << 2500u << "00:00:02:50";
    QTest::newRow("61234") << 61234u << "00:01:01:23";
    QTest::newRow("last ms of the day") << 86399999u << "23:59:59:99";
    QTest::newRow("24 h") << 86400000u << "00";
    QTest::newRow("more than 24 h") << 90011183u << "18";
    QTest::newRow("largest positive") << 2147483647u << "64";
    QTest::newRow("negative") << 4294967295u << "99"; // -1 ms
}

void TestCsv::timeColumn()
{
    QFETCH(quint32, before);
    QFETCH(QString, time);

    // A default ventilation with two cycles is enough: the second cycle's row is the sixth line of
    // the text, and its column 1 is the time.
    Ventilation v;
    Cycle first;
    first.tp = before;
    v.cycles = {first, Cycle{}};
    QCOMPARE(csvText(v).split(u'\n').value(5).split(u';').value(1), time);
}

void TestCsv::fileName_data()
{
    QTest::addColumn<QString>("folderUrl");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("path");

    // file: URLs are decoded, so %20 becomes a space. A text that is not a file URL gives an empty
    // folder, so the path starts at '/'. In the name, each '/', '\', Windows-reserved or control
    // character becomes '_', and a name made only of dots has each dot replaced. Other dots, ';',
    // '#', spaces and non-ASCII letters stay. Seven reserved characters plus the separating '_'
    // give eight underscores.
    QTest::newRow("plain") << "file:///tmp/exports"
                           << "00012345"
                           << "/tmp/exports/00012345_240102_103000.csv";
    QTest::newRow("spaces in folder URL") << "file:///tmp/my%20exports"
                                          << "A1"
                                          << "/tmp/my exports/A1_240102_103000.csv";
    QTest::newRow("not a file URL") << "C:/Users"
                                    << "A1"
                                    << "/A1_240102_103000.csv";
    QTest::newRow("separators") << "file:///tmp"
                                << "../x\\y"
                                << "/tmp/.._x_y_240102_103000.csv";
    QTest::newRow("windows reserved characters") << "file:///tmp"
                                                 << "<>:\"|?*"
                                                 << "/tmp/________240102_103000.csv";
    QTest::newRow("control characters") << "file:///tmp"
                                        << "a\tb\x01\x7f"
                                        << "/tmp/a_b___240102_103000.csv";
    QTest::newRow("only dots") << "file:///tmp"
                               << ".."
                               << "/tmp/___240102_103000.csv";
    QTest::newRow("one dot") << "file:///tmp"
                             << "."
                             << "/tmp/__240102_103000.csv";
    QTest::newRow("dots and letters") << "file:///tmp"
                                      << "a..b."
                                      << "/tmp/a..b._240102_103000.csv";
    QTest::newRow("allowed characters") << "file:///tmp" << QString::fromUtf8("Zoë;#1 (2)")
                                        << QString::fromUtf8("/tmp/Zoë;#1 (2)_240102_103000.csv");
    QTest::newRow("empty name") << "file:///tmp"
                                << ""
                                << "/tmp/_240102_103000.csv";
}

void TestCsv::fileName()
{
    QFETCH(QString, folderUrl);
    QFETCH(QString, deviceName);
    QFETCH(QString, path);

    Ventilation v;
    v.deviceName = deviceName;
    v.date = QDate(2024, 1, 2);
    v.time = QTime(10, 30);
    // The date 2024-01-02 and time 10:30 give 240102_103000.
    QCOMPARE(computeCsvFilename(folderUrl, v), path);
}

void TestCsv::fileNameLogLines()
{
    Ventilation v;
    v.deviceName = "A1";
    LogCapture capture;
    // Without a date and time, both parts of the name are empty. The folder and the full path are
    // each logged once, quoted.
    QCOMPARE(computeCsvFilename("file:///tmp/x", v), QString("/tmp/x/A1__.csv"));
    QCOMPARE(capture.lines(), (QStringList{"computeCsvFilename     - path :  \"/tmp/x\"",
                                           "computeCsvFilename     - filename :  \"/tmp/x/A1__.csv\""}));
}

void TestCsv::exportIntoUnwritableFolderFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder does not exist") << "missing";
    // Tests run as root, for whom permission bits do not stop a write: a folder below a
    // regular file cannot hold files for anyone.
    QTest::newRow("folder is a regular file") << "regular file";
#ifdef Q_OS_LINUX
    // Only on Linux, where /proc exists.
    QTest::newRow("read-only file system") << "proc";
#endif
}

void TestCsv::exportIntoUnwritableFolderFails()
{
    QFETCH(QString, kind);
    QTemporaryDir temporary;
    // By default the folder is a subfolder of the temporary one that does not exist.
    QString folder = temporary.filePath("missing");
    if (kind == "regular file") {
        QFile regular(temporary.filePath("regular"));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        // The file stays in place after this scope, so the folder path names a regular file.
        folder = regular.fileName();
    } else if (kind == "proc") {
        folder = "/proc";
    }

    // The file name is derived as usual; only the write must fail, and it must leave no file
    // behind.
    const QString path = computeCsvFilename(QUrl::fromLocalFile(folder).toString(), adult30to2());
    QCOMPARE(path, folder + "/00012345_240102_103000.csv");
    QVERIFY(!writeCsvFile(path, adult30to2()));
    QVERIFY(!QFileInfo::exists(path));

    // Writing into a stream whose file is not open loses the text and still reports success.
    QFile closed(path);
    QTextStream stream(&closed);
    QVERIFY(getCSVFile(adult30to2(), stream));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
