/*
 * Exercises the firmware-update helpers through Qt Test: version comparison, reading a version
 * from an image file, checking a package folder, and the combined update check. Each case builds
 * files in a fresh QTemporaryDir with makePackage or directly, then calls the helper while a
 * LogCapture records the debug lines it emits. The log lines are compared exactly, with tagged
 * rebuilding the function-tag-plus-message format the capture yields. The data-driven slots pair a
 * _data method that declares columns and rows with a test method that fetches them.
 */
#include "logcapture.h"
#include "update.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Passed to makePackage to create all three package files; the data tables name subsets such as
// "hash,bin" to leave one out.
const QString allPackageFiles = QStringLiteral("hash,sign,bin");

// A firmware folder in `root` holding the package files named in `which`
// (a comma-separated subset of hash, sign, bin), the image holding `image`.
QString makePackage(const QTemporaryDir &root, const QString &which, const QByteArray &image,
                    const QString &folderName = QStringLiteral("package"))
{
    // The folder is created under the temporary root, so it is removed with the QTemporaryDir.
    QDir folder(root.path());
    folder.mkpath(folderName);
    folder.cd(folderName);
    // SkipEmptyParts makes an empty `which` yield no parts, so the folder is created but left
    // empty.
    const QStringList parts = which.split(',', Qt::SkipEmptyParts);
    if (parts.contains("hash"))
        QFile(folder.filePath(firmwareHashFileName)).open(QIODevice::WriteOnly);
    if (parts.contains("sign"))
        QFile(folder.filePath(firmwareSignatureFileName)).open(QIODevice::WriteOnly);
    if (parts.contains("bin")) {
        QFile file(folder.filePath(firmwareImageFileName));
        file.open(QIODevice::WriteOnly);
        file.write(image);
    }
    // Returned as a file URL string because isFolderValid rejects a plain path (see
    // folderThatIsNoFileUrl).
    return QUrl::fromLocalFile(folder.path()).toString();
}

// Rebuilds a captured log line: tag padded to 25 characters, then "- " and the message; e.g.
// "isVersionSuperior" (17 chars) gets 8 spaces. leftJustified does not truncate, so a longer tag
// stays whole.
QString tagged(const char *tag, const QString &message)
{
    return QString::fromLatin1(tag).leftJustified(25) + "- " + message;
}

} // namespace

// Each slot owns its QTemporaryDir and LogCapture, so no state is shared between cases.
class TestUpdate : public QObject
{
    Q_OBJECT

public:
    // The checks' debug lines are part of their behaviour.
    static void initMain() { qputenv("QT_LOGGING_RULES", "default.debug=true"); }

private slots:
    void versionComparison_data();
    void versionComparison();
    void versionComparisonLogsBothVersions();

    void versionFromImage_data();
    void versionFromImage();
    void versionFromUnreadableImage_data();
    void versionFromUnreadableImage();

    void folderValidity_data();
    void folderValidity();
    void folderThatIsNoFileUrl();

    void updateRequest_data();
    void updateRequest();
    void updateRequestLogLines_data();
    void updateRequestLogLines();
};

// Rows show that versions compare by number, part by part from major down, and only the first
// three parts count; anything unparsable reads 0 and fewer than three parts on either side gives
// false.
void TestUpdate::versionComparison_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("newer");

    QTest::newRow("newer major") << "1.4.0"
                                 << "2.0.0" << true;
    QTest::newRow("newer minor") << "1.4.0"
                                 << "1.5.0" << true;
    QTest::newRow("newer patch") << "1.4.0"
                                 << "1.4.1" << true;
    QTest::newRow("equal") << "1.4.0"
                           << "1.4.0" << false;
    // As text "10" sorts before "9", so this row only passes with numeric comparison: 10 > 9.
    QTest::newRow("patch compared as a number") << "1.4.9"
                                                << "1.4.10" << true;
    QTest::newRow("older patch compared as a number") << "1.4.10"
                                                      << "1.4.9" << false;
    // Major decides first: 1 < 2 makes the candidate older even though its minor 9 beats 0.
    QTest::newRow("older major, newer minor") << "2.0.0"
                                              << "1.9.9" << false;
    QTest::newRow("newer major, older minor") << "1.9.9"
                                              << "2.0.0" << true;
    QTest::newRow("older minor, newer patch") << "1.5.0"
                                              << "1.4.9" << false;
    QTest::newRow("current has two parts") << "1.4"
                                           << "1.5.0" << false;
    QTest::newRow("current empty") << ""
                                   << "1.5.0" << false;
    QTest::newRow("current Unknown") << "Unknown"
                                     << "9.9.9" << false;
    QTest::newRow("candidate has two parts") << "1.4.0"
                                             << "1.5" << false;
    QTest::newRow("fourth part ignored") << "1.5.0"
                                         << "1.5.0.7" << false;
    QTest::newRow("fourth part ignored, newer") << "1.4.0"
                                                << "1.5.0.7" << true;
    // "v1" reads 0, so major 0 < 1 and the candidate is older.
    QTest::newRow("letter before the major reads 0") << "1.4.0"
                                                     << "v1.5.0" << false;
    // Both majors read 0 here, so minor 5 > 4 decides and the result is true.
    QTest::newRow("letter before the major, minor decides") << "0.4.0"
                                                            << "v1.5.0" << true;
    // "1 build 7" reads 0, so both patches are 0 and the candidate is not newer.
    QTest::newRow("text after the patch reads 0") << "1.4.0"
                                                  << "1.4.1 build 7" << false;
    // The trailing NULs do not spoil the patch: it still reads 1, beating 0.
    QTest::newRow("NUL padding after the patch") << "1.4.0" << QString::fromUtf8("1.4.1\0\0\0", 8) << true;
    // ".." splits into three empty parts that each read 0, so 0.0.1 is newer.
    QTest::newRow("empty parts read 0") << ".."
                                        << "0.0.1" << true;
    QTest::newRow("number too large reads 0") << "1.4.0"
                                              << "1.4.99999999999" << false;
}

void TestUpdate::versionComparison()
{
    QFETCH(QString, current);
    QFETCH(QString, candidate);
    QFETCH(bool, newer);
    LogCapture capture;
    QCOMPARE(isVersionSuperior(current, candidate), newer);
    // Every comparison, whatever its result, logs exactly two lines: the split current and new
    // versions.
    QCOMPARE(capture.lines().size(), 2);
}

void TestUpdate::versionComparisonLogsBothVersions()
{
    LogCapture capture;
    // A two-part current version is still split and logged before the comparison fails.
    QVERIFY(!isVersionSuperior("1.4", "1.5.0"));
    const QStringList expected = {
        tagged("isVersionSuperior", R"(Current version: QList("1", "4"))"),
        tagged("isVersionSuperior", R"(New version: QList("1", "5", "0"))"),
    };
    QCOMPARE(capture.lines(), expected);
    // The literal pins the 25-column padding so that tagged itself is checked, not only compared
    // with itself.
    QCOMPARE(capture.lines().first(),
             QString(R"(isVersionSuperior        - Current version: QList("1", "4"))"));
}

// Rows show the version is the text before the third dot of the image's first 2048 bytes, or the
// whole block when there is no third dot.
void TestUpdate::versionFromImage_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("version");

    QTest::newRow("dot after the patch") << QByteArray("1.5.0.7 build") << "1.5.0";
    QTest::newRow("NUL padding kept")
        << QByteArray("1.5.0\0\0\0\0", 9) << QString::fromUtf8("1.5.0\0\0\0\0", 9);
    // Blanks do not stop the cut; only the third dot does.
    QTest::newRow("patch runs to the next dot") << QByteArray("1.5.0 build 3.1") << "1.5.0 build 3";
    QTest::newRow("no dot: the whole block") << QByteArray("firmware") << "firmware";
    QTest::newRow("two parts only") << QByteArray("1.5") << "1.5";
    QTest::newRow("letter before the version") << QByteArray("v1.5.0.") << "v1.5.0";
    QTest::newRow("empty image") << QByteArray() << "";
    // The invalid byte becomes one U+FFFD, then "1.2.3" is cut before the third dot.
    QTest::newRow("invalid UTF-8 replaced") << QByteArray("\xff"
                                                          "1.2.3.4")
                                            << QString(QChar(QChar::ReplacementCharacter)) + "1.2.3";
    // 3 + 2045 + 4 = 2052 bytes; the first 2048 are "1.5" and 2045 x's with one dot, so that whole
    // block is returned and ".0.1" is never seen.
    const QByteArray longImage = QByteArray("1.5") + QByteArray(2045, 'x') + QByteArray(".0.1");
    QTest::newRow("only the first 2048 bytes") << longImage << QString::fromLatin1(longImage.left(2048));
}

void TestUpdate::versionFromImage()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, version);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile file(root.filePath(firmwareImageFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    // Closed so the bytes are flushed before extractVersionFromBinary opens the file.
    file.close();

    LogCapture capture;
    QCOMPARE(extractVersionFromBinary(file.fileName()), version);
    // A readable image logs exactly one line, even for an empty version.
    QCOMPARE(capture.lines(), QStringList{tagged("extractVersionFromBinary", "Version: " + version)});
}

void TestUpdate::versionFromUnreadableImage_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("missing file") << "absent.bin";
    QTest::newRow("a folder") << ".";
}

// A missing file or a folder yields an empty string and no log line, so "Version:" is logged only
// after a successful read.
void TestUpdate::versionFromUnreadableImage()
{
    QFETCH(QString, relativePath);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    LogCapture capture;
    QCOMPARE(extractVersionFromBinary(root.filePath(relativePath)), QString());
    QVERIFY(capture.lines().isEmpty());
}

void TestUpdate::folderValidity_data()
{
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("valid");

    QTest::newRow("complete package") << allPackageFiles << "package" << true;
    QTest::newRow("complete package, blank in the name") << allPackageFiles << "firmware 1.5" << true;
    QTest::newRow("no hash") << "sign,bin"
                             << "package" << false;
    QTest::newRow("no signature") << "hash,bin"
                                  << "package" << false;
    QTest::newRow("no image") << "hash,sign"
                              << "package" << false;
    QTest::newRow("empty folder") << ""
                                  << "package" << false;
}

void TestUpdate::folderValidity()
{
    QFETCH(QString, files);
    QFETCH(QString, folderName);
    QFETCH(bool, valid);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The image content plays no part in validity; only the files' presence does.
    const QString folderUrl = makePackage(root, files, "1.5.0.", folderName);

    LogCapture capture;
    QCOMPARE(isFolderValid(folderUrl), valid);
    // A failing folder logs one line tagged updateFirmware; a valid one logs nothing.
    const QStringList expected =
        valid ? QStringList() : QStringList{tagged("updateFirmware", "Error: one file does not exist")};
    QCOMPARE(capture.lines(), expected);
}

void TestUpdate::folderThatIsNoFileUrl()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The return value is unused here; only the files on disk matter.
    makePackage(root, allPackageFiles, "1.5.0.");
    // A complete package given as a plain path, not a file URL, is rejected.
    QVERIFY(!isFolderValid(QDir(root.path()).filePath("package")));
    QVERIFY(!isFolderValid(QUrl::fromLocalFile(root.filePath("missing")).toString()));
}

// deviceAsked records whether the device-version callback may run; imageVersion is empty where the
// image is never read.
void TestUpdate::updateRequest_data()
{
    QTest::addColumn<QString>("deviceVersion");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("files");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("imageVersion");
    QTest::addColumn<bool>("deviceAsked");

    // Enum values are held as int so the outcome column can be a plain int.
    const int start = FirmwareCheck::StartUpdate;
    const int notNewer = FirmwareCheck::NotNewer;
    const int bad = FirmwareCheck::BadFolder;
    QTest::newRow("newer image") << "1.4.0" << QByteArray("1.5.0.") << allPackageFiles << false << start
                                 << "1.5.0" << true;
    QTest::newRow("same version") << "1.4.0" << QByteArray("1.4.0.") << allPackageFiles << false << notNewer
                                  << "1.4.0" << true;
    QTest::newRow("numeric comparison")
        << "1.4.10" << QByteArray("1.4.9.") << allPackageFiles << false << notNewer << "1.4.9" << true;
    QTest::newRow("older major") << "2.0.0" << QByteArray("1.9.9.") << allPackageFiles << false << notNewer
                                 << "1.9.9" << true;
    QTest::newRow("device version short")
        << "1.4" << QByteArray("1.5.0.") << allPackageFiles << false << notNewer << "1.5.0" << true;
    // An empty device reply, as before the device answers, never allows an update.
    QTest::newRow("device not answered yet")
        << "" << QByteArray("9.9.9.") << allPackageFiles << false << notNewer << "9.9.9" << true;
    QTest::newRow("device version Unknown")
        << "Unknown" << QByteArray("9.9.9.") << allPackageFiles << false << notNewer << "9.9.9" << true;
    QTest::newRow("fourth part of the image")
        << "1.4.0" << QByteArray("1.5.0.7") << allPackageFiles << false << start << "1.5.0" << true;
    QTest::newRow("image without dot")
        << "1.4.0" << QByteArray("firmware") << allPackageFiles << false << notNewer << "firmware" << true;
    QTest::newRow("letter before the image version")
        << "1.4.0" << QByteArray("v1.5.0.") << allPackageFiles << false << notNewer << "v1.5.0" << true;
    QTest::newRow("empty image") << "1.4.0" << QByteArray() << allPackageFiles << false << notNewer << ""
                                 << true;
    // Forcing skips the image read and the device question, so even a downgrade starts.
    QTest::newRow("forced downgrade")
        << "2.0.0" << QByteArray("1.0.0.") << allPackageFiles << true << start << "" << false;
    // Forcing does not skip the folder check: a missing signature still gives BadFolder.
    QTest::newRow("forced, no signature")
        << "2.0.0" << QByteArray("1.0.0.") << "hash,bin" << true << bad << "" << false;
    // A bad folder is reported before the device is asked.
    QTest::newRow("no image") << "1.4.0" << QByteArray() << "hash,sign" << false << bad << "" << false;
}

void TestUpdate::updateRequest()
{
    QFETCH(QString, deviceVersion);
    QFETCH(QByteArray, image);
    QFETCH(QString, files);
    QFETCH(bool, forced);
    QFETCH(int, outcome);
    QFETCH(QString, imageVersion);
    QFETCH(bool, deviceAsked);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folderUrl = makePackage(root, files, image);

    int deviceQuestions = 0;
    LogCapture capture;
    // The callback counts its calls by reference so the test can check the device is asked once at
    // most.
    const FirmwareCheck check = checkFirmwareUpdate(folderUrl, forced, [&] {
        ++deviceQuestions;
        return deviceVersion;
    });
    QCOMPARE(int(check.outcome), outcome);
    QCOMPARE(check.imageVersion, imageVersion);
    // The device is asked exactly once when comparing, never otherwise.
    QCOMPARE(deviceQuestions, deviceAsked ? 1 : 0);
}

void TestUpdate::updateRequestLogLines_data()
{
    QTest::addColumn<QString>("files");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<QStringList>("expected");

    // "%1" stands for the folder URL, known only once the temporary folder exists.
    QTest::newRow("bad folder") << "hash,bin" << false
                                << QStringList{"path : %1", "Error: one file does not exist",
                                               "Error: folder is not valid"};
    QTest::newRow("not newer") << allPackageFiles << false
                               << QStringList{"path : %1", "Version: 1.4.0",
                                              R"(Current version: QList("1", "4", "0"))",
                                              R"(New version: QList("1", "4", "0"))",
                                              "Update is not available"};
    // A forced check logs only the path line.
    QTest::newRow("forced") << allPackageFiles << true << QStringList{"path : %1"};
}

void TestUpdate::updateRequestLogLines()
{
    QFETCH(QString, files);
    QFETCH(bool, forced);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The image holds version 1.4.0, equal to what the device reports below, so the unforced valid
    // case is "not newer".
    const QString folderUrl = makePackage(root, files, "1.4.0.");

    LogCapture capture;
    checkFirmwareUpdate(folderUrl, forced, [] { return QStringLiteral("1.4.0"); });
    // Sizes are compared first so that at(i) below stays in range.
    QCOMPARE(capture.lines().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QString message = expected.at(i).arg(folderUrl);
        // The tag is inferred from the message: "Version…" comes from extractVersionFromBinary,
        // lines holding "version:" from isVersionSuperior, and the rest from updateFirmware.
        const char *tag = message.startsWith("Version")  ? "extractVersionFromBinary"
                          : message.contains("version:") ? "isVersionSuperior"
                                                         : "updateFirmware";
        QCOMPARE(capture.lines().at(i), tagged(tag, message));
    }
}

// Builds a main without a GUI application; the moc include is needed because Q_OBJECT is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
