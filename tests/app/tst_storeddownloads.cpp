// Downloads as a user starts them, through the controller and the driver on their real objects,
// against the simulated device on a pseudo-terminal, with a real database file: every
// download ends with the device's memory stored once, byte for byte, and one result.
#include "demomemory.h"
#include "givenportlink.h"
#include "logcapture.h"
#include "programobjects.h"
#include "simulatedvelmora.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int longWait = 20000;
constexpr int extractRequest = 0xa0;
constexpr int packetVerdict = 0xa5;
constexpr int eraseRequest = 0xd0;
constexpr int pingRequest = 0x80;
constexpr int serialNumberRequest = 0x75;

// When the second Download click of a row comes.
enum class Click {
    None,
    AtOnce,         // right behind the first request
    AtDiscovery,    // while the discovery's requests wait in the queue
    OnFirstVerdict, // the device has been told to go on after its first data packet
    OnEraseRequest, // the erase has reached the device
};

// The device's answer that a stray byte comes before or after.
enum class Answer {
    ExtractionAcknowledgement,
    FirstPacket,
    SecondPacket,
    EndFrame,
};

} // namespace

Q_DECLARE_METATYPE(Click)
Q_DECLARE_METATYPE(Answer)

class TestStoredDownloads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestsStoreOnce_data();
    void requestsStoreOnce();
    void strayByteStoresOnce_data();
    void strayByteStoresOnce();
    void eraseConfirmedAfterTheTimer();
    void dumpAfterALostConnectionStoredUnderNoName();
    void dumpStoredUnderTheDevicesSerialNumber_data();
    void dumpStoredUnderTheDevicesSerialNumber();

private:
    void startProgram();
    void clickOnFrame(int wireCode, int occurrence);
    void verifyStoredOnceAndErased(int ventilations = 3);
    int storedVentilationCount() const;
    QList<QByteArray> storedDumps() const;

    QTemporaryDir folder;
    QByteArray memory;
    SimulatedVelmora *device = nullptr;
    ProgramObjects *program = nullptr;
    Talvik *talvik = nullptr;
    Database *database = nullptr;
    TasksManager *manager = nullptr;
    QList<int> heard; // wire codes of the host frames, as the device got them
    QSignalSpy *erasing = nullptr;
    QSignalSpy *nothingToExtract = nullptr;
    QSignalSpy *erased = nullptr;
    LogCapture *log = nullptr;
};

void TestStoredDownloads::init()
{
    QVERIFY(folder.isValid());
    log = new LogCapture;
    memory = makeDemoMemory(3);
    device = new SimulatedVelmora;
    device->setMemory(memory);
    device->setPacketSize(64);
    QVERIFY2(device->start(), qPrintable(device->errorString()));
    connect(device, &SimulatedVelmora::commandReceived, this,
            [this](int wireCode, const QByteArray &) { heard.append(wireCode); });

    // The real link; its adapter search lists the simulated device.
    program = new ProgramObjects(new GivenPortLink(device->portName()), folder.filePath("brindock.db"));
    talvik = &program->talvik;
    database = &program->db;
    manager = &program->dokManager;
    erasing = new QSignalSpy(manager, &TasksManager::erasingVentilations);
    nothingToExtract = new QSignalSpy(manager, &TasksManager::noVentilationToExtract);
    erased = new QSignalSpy(talvik, &Talvik::ventilationsExtractedEnd);
}

void TestStoredDownloads::cleanup()
{
    delete erasing;
    delete nothingToExtract;
    delete erased;
    manager->close();
    delete program;
    delete device;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    QFile::remove(folder.filePath("brindock.db"));
    heard.clear();
    delete log;
}

void TestStoredDownloads::startProgram()
{
    manager->init();
}

// A Download click from the event loop once the device has heard the given frame so often.
void TestStoredDownloads::clickOnFrame(int wireCode, int occurrence)
{
    connect(device, &SimulatedVelmora::commandReceived, this, [this, wireCode, occurrence](int code) {
        if (code == wireCode && heard.count(wireCode) == occurrence)
            QTimer::singleShot(0, talvik, &Talvik::extractVentilations);
    });
}

void TestStoredDownloads::verifyStoredOnceAndErased(int ventilations)
{
    QVERIFY(erased->wait(longWait));
    // A second download would leave before the next periodic PING, which is sent only while
    // the driver is idle with nothing queued before it.
    const qsizetype heardAtEnd = heard.size();
    QTRY_VERIFY_WITH_TIMEOUT(heard.mid(heardAtEnd).contains(pingRequest), longWait);

    QCOMPARE(heard.count(extractRequest), 1);
    QCOMPARE(heard.count(eraseRequest), 1);
    QCOMPARE(erasing->count(), 1);
    QCOMPARE(erasing->first().first().toInt(), ventilations);
    QCOMPARE(nothingToExtract->count(), 0);
    QCOMPARE(erased->count(), 1);
    QCOMPARE(storedVentilationCount(), ventilations);
    const QList<QByteArray> dumps = storedDumps();
    QCOMPARE(dumps.size(), 1);
    QVERIFY(dumps.first() == memory);
    QVERIFY(device->memory().isEmpty());
}

int TestStoredDownloads::storedVentilationCount() const
{
    QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM ventilations"));
    return query.next() ? query.value(0).toInt() : -1;
}

QList<QByteArray> TestStoredDownloads::storedDumps() const
{
    QList<QByteArray> dumps;
    QSqlQuery query(QStringLiteral("SELECT eeprom FROM eeproms"));
    while (query.next())
        dumps.append(query.value(0).toByteArray());
    return dumps;
}

void TestStoredDownloads::requestsStoreOnce_data()
{
    QTest::addColumn<bool>("autoExtract");
    QTest::addColumn<Click>("second");

    QTest::newRow("one request") << false << Click::None;
    QTest::newRow("two requests at once") << false << Click::AtOnce;
    QTest::newRow("second request during the download") << false << Click::OnFirstVerdict;
    QTest::newRow("second request during the erase") << false << Click::OnEraseRequest;
    QTest::newRow("auto-extract and a click at discovery") << true << Click::AtDiscovery;
    QTest::newRow("auto-extract and a click during the download") << true << Click::OnFirstVerdict;
}

void TestStoredDownloads::requestsStoreOnce()
{
    QFETCH(bool, autoExtract);
    QFETCH(Click, second);

    switch (second) {
    case Click::OnFirstVerdict:
        clickOnFrame(packetVerdict, 1);
        break;
    case Click::OnEraseRequest:
        clickOnFrame(eraseRequest, 1);
        break;
    case Click::AtDiscovery:
        connect(talvik, &Talvik::deviceDiscovered, talvik, &Talvik::extractVentilations,
                Qt::QueuedConnection);
        break;
    default:
        break;
    }
    QSignalSpy discovered(talvik, &Talvik::deviceDiscovered);
    startProgram();
    QVERIFY(manager->setAutoExtract(autoExtract));
    QVERIFY(discovered.wait(longWait));
    if (!autoExtract) {
        talvik->extractVentilations();
        if (second == Click::AtOnce)
            talvik->extractVentilations();
    }
    verifyStoredOnceAndErased();
    if (second != Click::None)
        QVERIFY(log->contains("Talvik                  - extractVentilations - download already queued or "
                              "under way, request dropped"));
}

void TestStoredDownloads::strayByteStoresOnce_data()
{
    QTest::addColumn<int>("ventilations");
    QTest::addColumn<SimulatedFault>("fault");
    QTest::addColumn<Answer>("answer");

    const SimulatedFault before = SimulatedFault::StrayByteBefore;
    const SimulatedFault after = SimulatedFault::StrayByteAfter;
    QTest::newRow("before data packet 2") << 3 << before << Answer::SecondPacket;
    QTest::newRow("before data packet 1") << 3 << before << Answer::FirstPacket;
    QTest::newRow("before the end frame") << 3 << before << Answer::EndFrame;
    QTest::newRow("after the extraction acknowledgement") << 3 << after << Answer::ExtractionAcknowledgement;
    QTest::newRow("after data packet 1") << 3 << after << Answer::FirstPacket;
    QTest::newRow("after the end frame") << 3 << after << Answer::EndFrame;
    QTest::newRow("40 records, before data packet 2") << 40 << before << Answer::SecondPacket;
}

void TestStoredDownloads::strayByteStoresOnce()
{
    QFETCH(int, ventilations);
    QFETCH(SimulatedFault, fault);
    QFETCH(Answer, answer);

    memory = makeDemoMemory(ventilations);
    device->setMemory(memory);
    device->setPacketSize(256);
    const int packets = int((memory.size() + 255) / 256);
    QVERIFY(packets >= 2);
    const int answersBefore = answer == Answer::EndFrame ? packets + 1 : int(answer);
    // Armed as the extraction request arrives: its acknowledgement is the next answer.
    connect(device, &SimulatedVelmora::commandReceived, this, [=](int code) {
        if (code == extractRequest)
            device->injectFault(fault, 1, answersBefore);
    });
    QSignalSpy discovered(talvik, &Talvik::deviceDiscovered);
    startProgram();
    QVERIFY(discovered.wait(longWait));
    talvik->extractVentilations();
    verifyStoredOnceAndErased(ventilations);
    QCOMPARE(device->pendingFaults(fault), 0);
    QVERIFY(
        log->contains("SerialPortCommand       - decodeCommand - Bytes before the frame start dropped: 00"));
}

// The erase is confirmed after the download's timer ran out: the failure comes first and the
// end after it, once each, with the memory stored once and erased.
void TestStoredDownloads::eraseConfirmedAfterTheTimer()
{
    device->setEraseAnswer(true, 1000);
    auto *downloadTimer = talvik->findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    connect(device, &SimulatedVelmora::commandReceived, this, [=](int code) {
        if (code == eraseRequest)
            downloadTimer->setInterval(100); // runs out long before "erased"
    });
    QSignalSpy failed(talvik, &Talvik::talvikCommunicationFailed);
    int failuresAtEnd = -1;
    connect(talvik, &Talvik::ventilationsExtractedEnd, this, [&] { failuresAtEnd = int(failed.count()); });
    QSignalSpy discovered(talvik, &Talvik::deviceDiscovered);
    startProgram();
    QVERIFY(discovered.wait(longWait));
    talvik->extractVentilations();
    verifyStoredOnceAndErased();
    QCOMPARE(failuresAtEnd, 1);
    QCOMPARE(failed.count(), 1);
}

// The connection is lost and a device answers that does not give its serial number: what it
// holds is stored under "unkown", not under the serial number of the device before it.
void TestStoredDownloads::dumpAfterALostConnectionStoredUnderNoName()
{
    device->setSerialNumber("12345a678");
    QSignalSpy discovered(talvik, &Talvik::deviceDiscovered);
    QSignalSpy serialNumbers(talvik, &Talvik::receivedDeviceSerialNumber);
    QSignalSpy lost(talvik, &Talvik::connectionLost);
    QSignalSpy failed(talvik, &Talvik::talvikCommunicationFailed);
    startProgram();
    QTRY_COMPARE_WITH_TIMEOUT(serialNumbers.count(), 1, longWait);
    talvik->extractVentilations();
    QVERIFY(erased->wait(longWait));

    // Another device: silent once, so that the link is lost, then refusing its serial number
    // request and the retry.
    device->setSerialNumber("98765b432");
    device->setMemory(makeDemoMemory(2, 3));
    connect(device, &SimulatedVelmora::commandReceived, this, [this](int code) {
        if (code == serialNumberRequest && device->frameCount(code) == 2)
            device->injectFault(SimulatedFault::Refusal, 2);
    });
    device->injectFault(SimulatedFault::NoAnswer);
    QVERIFY(lost.wait(longWait));
    QTRY_COMPARE_WITH_TIMEOUT(discovered.count(), 2, longWait);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, longWait);
    QCOMPARE(device->frameCount(serialNumberRequest), 3);
    talvik->extractVentilations();
    QTRY_COMPARE_WITH_TIMEOUT(erased->count(), 2, longWait);

    QCOMPARE(serialNumbers.count(), 1);
    QSqlQuery query(QStringLiteral("SELECT deviceName FROM eeproms ORDER BY id"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    QCOMPARE(names, (QStringList{"12345a678", "unkown"}));
}

void TestStoredDownloads::dumpStoredUnderTheDevicesSerialNumber_data()
{
    QTest::addColumn<bool>("autoExtract");
    QTest::addColumn<bool>("clickWhilePending");

    QTest::newRow("auto-extract") << true << false;
    QTest::newRow("Download clicked before the device answered") << false << true;
    QTest::newRow("both") << true << true;
}

// The device hears the discovery PING and answers it late. Whether the download was asked for
// meanwhile or starts on discovery, the device gives its serial number before its memory, and the
// dump is stored under that serial number.
void TestStoredDownloads::dumpStoredUnderTheDevicesSerialNumber()
{
    QFETCH(bool, autoExtract);
    QFETCH(bool, clickWhilePending);
    device->setSerialNumber("12345a678");
    device->injectFault(SimulatedFault::HeldAnswers);
    QSignalSpy pinged(device, &SimulatedVelmora::commandReceived);
    startProgram();
    QVERIFY(manager->setAutoExtract(autoExtract));
    QVERIFY(pinged.wait(longWait));
    QCOMPARE(talvik->getState(), StateMachine::Discovering);
    if (clickWhilePending)
        talvik->extractVentilations();
    device->releaseHeldAnswers();

    verifyStoredOnceAndErased();
    QCOMPARE(heard.mid(0, 5), (QList<int>{pingRequest, serialNumberRequest, 0x70, 0x85, extractRequest}));
    QSqlQuery query(QStringLiteral("SELECT deviceName FROM eeproms"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    QCOMPARE(names, QStringList{"12345a678"});
}

QTEST_GUILESS_MAIN(TestStoredDownloads)
#include "tst_storeddownloads.moc"
