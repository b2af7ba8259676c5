// Starts the real program in a sandbox of its own (home, XDG folders and temporary
// folder, hence its own single-instance key file) on the offscreen platform.

#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <utility>

namespace {

const int startTimeout = 60000;
// The main window reports its size once it is built, two seconds after the splash.
const QByteArray mainWindowUp = "800 and 1280";
const QByteArray alreadyRunning = "Application is already running";

class Sandbox
{
public:
    Sandbox()
    {
        QDir root(dir.path());
        for (const char *folder : {"home", "config", "data", "cache", "runtime", "tmp"})
            root.mkpath(folder);
        QFile::setPermissions(root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_DOCUMENTS_DIR", "QT_LOGGING_RULES", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // SIGINT ends the program at once, without tearing down the engine and the application:
        // what they hold then is no leak.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        environment.insert("HOME", root.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        environment.insert("TMPDIR", root.filePath("tmp"));
    }

    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }

    // The files through which the single-instance segment is named; they stay
    // behind when the program did not end cleanly.
    QStringList segmentKeyFiles() const
    {
        return QDir(path("tmp")).entryList({"qipc_sharedmemory_*"}, QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<QProcess> start() const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setWorkingDirectory(dir.path());
        process->start(VELMORA_EXECUTABLE, QStringList());
        return process;
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
};

// Reads the program's output until `text` shows or the program ends.
bool waitForOutput(QProcess &process, QByteArray &output, const QByteArray &text)
{
    QDeadlineTimer deadline(startTimeout);
    while (!output.contains(text)) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += process.readAll();
    }
    return true;
}

struct Run
{
    explicit Run(std::unique_ptr<QProcess> started) : process(std::move(started)) {}
    Run(Run &&) = default;
    // A program left running by a test that stopped early is interrupted, so that it releases
    // its segment rather than leave it behind as a killed one would.
    ~Run()
    {
        if (process && process->state() != QProcess::NotRunning) {
            ::kill(pid_t(process->processId()), SIGINT);
            process->waitForFinished(startTimeout);
        }
    }

    std::unique_ptr<QProcess> process;
    QByteArray output;
};

// Ends the program with SIGINT and returns whether it ended with exit code 0.
bool interrupt(Run &run)
{
    ::kill(pid_t(run.process->processId()), SIGINT);
    if (!run.process->waitForFinished(startTimeout))
        return false;
    run.output += run.process->readAll();
    return run.process->exitStatus() == QProcess::NormalExit && run.process->exitCode() == 0;
}

// Waits for the outcome of a copy started beside a running one and returns whether it was
// refused: it ended with exit code 0 after the warning, without a main window.
bool refused(Run &beside)
{
    if (waitForOutput(*beside.process, beside.output, mainWindowUp))
        return false;
    if (beside.process->state() != QProcess::NotRunning && !beside.process->waitForFinished(startTimeout))
        return false;
    beside.output += beside.process->readAll();
    return beside.process->exitStatus() == QProcess::NormalExit && beside.process->exitCode() == 0 &&
           beside.output.contains(alreadyRunning);
}

// The System V key that shared memory on a key file gets: a few bits of the file's inode and
// device, so files of other folders can share it.
key_t systemKey(const QString &keyFile)
{
    return ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
}

// Segments that other programs left behind, under the keys of the next inodes that the file
// system hands out in `folder`: it reuses freed inodes, so a key file made there next shares
// the key of one of them. Those still there are removed at the end.
class LeftoverSegments
{
public:
    LeftoverSegments(const QString &folder, int count)
    {
        QStringList scratchFiles;
        for (int i = 0; i < count; ++i) {
            QFile scratch(QDir(folder).filePath(QStringLiteral("scratch%1").arg(i)));
            if (scratch.open(QIODevice::WriteOnly))
                scratchFiles << scratch.fileName();
        }
        for (const QString &file : scratchFiles) {
            const key_t key = systemKey(file);
            const int id = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
            if (id != -1)
                segments.insert(key, id);
            QFile::remove(file);
        }
    }
    ~LeftoverSegments()
    {
        for (int id : std::as_const(segments))
            ::shmctl(id, IPC_RMID, nullptr);
    }

    // Whether a start met one of them: its key file has the key of one, or it removed one.
    bool metBy(const QString &keyFile) const
    {
        return segments.contains(systemKey(keyFile)) ||
               std::any_of(segments.cbegin(), segments.cend(), [](int id) {
                   shmid_ds status;
                   return ::shmctl(id, IPC_STAT, &status) == -1;
               });
    }

    // Removes those still there but the one under `key`.
    void releaseAllBut(key_t key)
    {
        for (auto segment = segments.begin(); segment != segments.end();) {
            if (segment.key() == key) {
                ++segment;
                continue;
            }
            ::shmctl(segment.value(), IPC_RMID, nullptr);
            segment = segments.erase(segment);
        }
    }

private:
    QHash<key_t, int> segments;
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void sigintEndsTheProgramWithZero();
    void secondStartIsRefused();
    void startAfterANormalEnd();
    void startAfterAnAbnormalEnd_data();
    void startAfterAnAbnormalEnd();
    void startOverLeftoverSegmentsOfTheSameKey();
    void documentsFolderIsCreated_data();
    void documentsFolderIsCreated();

private:
    Run startUntilUp(const Sandbox &sandbox)
    {
        Run run(sandbox.start());
        if (!waitForOutput(*run.process, run.output, mainWindowUp))
            qWarning().noquote() << "Program output:" << run.output;
        return run;
    }
};

void TestProgram::sigintEndsTheProgramWithZero()
{
    Sandbox sandbox;
    Run run = startUntilUp(sandbox);
    QVERIFY(run.output.contains(mainWindowUp));
    QVERIFY(waitForOutput(*run.process, run.output, "SerialPortCommunication - Available ports:"));
    QVERIFY2(interrupt(run), run.output.constData());
    QVERIFY(run.output.contains("Brindock                - Quit"));
    // No QML warning, at start or at exit (the window outlives the static controller).
    QVERIFY2(!run.output.contains("qrc:/"), run.output.constData());
    QVERIFY(sandbox.segmentKeyFiles().isEmpty());

    // The database was created in the documents folder with its three tables.
    const QString databaseFile = sandbox.path("home/Documents/brindock.db");
    QVERIFY(QFileInfo::exists(databaseFile));
    QProcess sqlite;
    sqlite.start(
        "sqlite3",
        {databaseFile,
         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name;"});
    QVERIFY2(sqlite.waitForFinished(startTimeout), "sqlite3 did not run");
    QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"eeproms", "settings", "ventilations"}));
}

void TestProgram::secondStartIsRefused()
{
    Sandbox sandbox;
    Run first = startUntilUp(sandbox);
    QVERIFY(first.output.contains(mainWindowUp));

    Run second(sandbox.start());
    QVERIFY2(refused(second), second.output.constData());

    QCOMPARE(first.process->state(), QProcess::Running);
    QVERIFY(!first.output.contains(alreadyRunning));
    QVERIFY2(interrupt(first), first.output.constData());
}

void TestProgram::startAfterANormalEnd()
{
    Sandbox sandbox;
    Run first = startUntilUp(sandbox);
    QVERIFY(first.output.contains(mainWindowUp));
    QVERIFY(interrupt(first));

    Run next = startUntilUp(sandbox);
    QVERIFY2(next.output.contains(mainWindowUp), next.output.constData());
    QVERIFY(interrupt(next));
}

void TestProgram::startAfterAnAbnormalEnd_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("terminated") << int(SIGTERM);
}

void TestProgram::startAfterAnAbnormalEnd()
{
    QFETCH(int, signalNumber);
    Sandbox sandbox;
    Run crashed = startUntilUp(sandbox);
    QVERIFY(crashed.output.contains(mainWindowUp));
    ::kill(pid_t(crashed.process->processId()), signalNumber);
    QVERIFY(crashed.process->waitForFinished(startTimeout));
    QCOMPARE(crashed.process->exitStatus(), QProcess::CrashExit);
    QVERIFY(!sandbox.segmentKeyFiles().isEmpty()); // the segment outlived the process

    Run next = startUntilUp(sandbox);
    QVERIFY2(next.output.contains(mainWindowUp), next.output.constData());
    QVERIFY(!next.output.contains(alreadyRunning));

    Run beside(sandbox.start());
    QVERIFY2(refused(beside), beside.output.constData());

    QVERIFY(interrupt(next));
    QVERIFY(sandbox.segmentKeyFiles().isEmpty());
}

void TestProgram::startOverLeftoverSegmentsOfTheSameKey()
{
    // Other processes take inodes of the same file system meanwhile: a few rounds, until the key
    // file meets one of the leftovers.
    for (int round = 0; round < 5; ++round) {
        Sandbox sandbox;
        LeftoverSegments leftovers(sandbox.path("tmp"), 64);

        Run first = startUntilUp(sandbox);
        QVERIFY2(first.output.contains(mainWindowUp), first.output.constData());
        QVERIFY(!first.output.contains(alreadyRunning));
        const QStringList keyFiles = sandbox.segmentKeyFiles();
        QCOMPARE(keyFiles.size(), 1);
        const QString keyFile = sandbox.path("tmp/" + keyFiles.first());
        if (!leftovers.metBy(keyFile)) {
            QVERIFY(interrupt(first));
            continue;
        }
        leftovers.releaseAllBut(systemKey(keyFile));

        // The first start holds a segment of its own: the second is refused.
        Run beside(sandbox.start());
        QVERIFY2(refused(beside), beside.output.constData());

        QVERIFY(interrupt(first));
        QVERIFY(sandbox.segmentKeyFiles().isEmpty());
        return;
    }
    QSKIP("The file system gave the key file an inode of none of the leftover keys");
}

void TestProgram::documentsFolderIsCreated_data()
{
    QTest::addColumn<QString>("userDirs");
    QTest::addColumn<QString>("documents");

    QTest::newRow("default documents folder") << QString() << "home/Documents";
    QTest::newRow("documents folder of the user's settings") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                             << "home/Papers";
}

void TestProgram::documentsFolderIsCreated()
{
    QFETCH(QString, userDirs);
    QFETCH(QString, documents);
    Sandbox sandbox;
    if (!userDirs.isEmpty()) {
        QFile settings(sandbox.path("config/user-dirs.dirs"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(userDirs.toUtf8());
    }
    QVERIFY(!QFileInfo::exists(sandbox.path(documents)));

    Run run = startUntilUp(sandbox);
    QVERIFY(run.output.contains(mainWindowUp));
    QVERIFY(QFileInfo(sandbox.path(documents)).isDir());
    QVERIFY(interrupt(run));
    QCOMPARE(QDir(sandbox.path("home")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(documents).fileName()});
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
