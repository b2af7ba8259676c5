/*
 * Exercises the driver's firmware update end to end against a simulated device: each test builds a
 * signed firmware package on disk, starts a discovered Driver, calls updateDevice and checks the
 * frames heard, the signals, the log and the state. A successful update runs request, hash,
 * signature, image packets and exit, with the signature's "acked" followed by an "erased" before
 * any packet leaves. Faults are injected from frameReceived or dataReceived handlers at a chosen
 * frame, and response-timer expiries are either run at once through handler->timeout() or, in one
 * test, left to the real timer. One signing key, made in initTestCase, signs every package, so
 * initTestCase must run first.
 */
#include "driverfixture.h"
#include "firmwarepackage.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <memory>

Q_DECLARE_METATYPE(FirmwarePackage::HashLine)

namespace {
// Log prefixes as LogCapture stores them; narrowTag is padded differently from talvikTag, so the
// packet-line filter in updateRunsToTheEnd keeps lines from both.
const QString narrowTag = QStringLiteral("Talvik                 - ");
const QString packageTag = QStringLiteral("Brindock                - ");

// Keeps frame order, so index 0 is the first frame with that code; an empty list comes back when
// none match.
QList<QByteArray> framesWithCode(const QList<QByteArray> &frames, int code)
{
    QList<QByteArray> found;
    for (const QByteArray &frame : frames)
        if (wireCode(frame) == code)
            found << frame;
    return found;
}

// The bytes between a host frame's length field and its CRC.
QByteArray body(const QByteArray &frame)
{
    // Drops the first four bytes and the last one: a 2053-byte firmware frame gives 2048 body
    // bytes, which is how packet sizes are compared with packetSizes.
    return frame.mid(4, frame.size() - 5);
}

// Reads the first argument of each emission as an int, in emission order; used for the progress
// percentages.
QList<int> ints(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.first().toInt();
    return values;
}
} // namespace

class TestTalvikUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updateRunsToTheEnd_data();
    void updateRunsToTheEnd();
    void signatureAckedWaitsForErased();
    void eraseThatNeverComesEndsTheUpdate();
    void exitAnsweredFailed();
    void packetNotValidatedIsSentAgain_data();
    void packetNotValidatedIsSentAgain();
    void noAnswerToTheThirdPacket();
    void badPackageIsRefused_data();
    void badPackageIsRefused();
    void exitAnsweredWhileAPingRuns();
    void exitAnswerThatDoesNotCome_data();
    void exitAnswerThatDoesNotCome();
    void deviceLostWhileTheExitIsAwaited();
    void pulledOutDuringAnUpdate_data();
    void pulledOutDuringAnUpdate();

private:
    // A package of `size` image bytes on disk; fails the test when one cannot be made.
    std::unique_ptr<FirmwarePackage>
    package(int size, FirmwarePackage::HashLine line = FirmwarePackage::HashLine::Sha256sum);
    // Queues the controller's periodic PING as soon as the exit has left.
    void pingAfterTheExitLeaves(Driver &d);

    // Made once in initTestCase and shared by every package, so the signature check in
    // updateRunsToTheEnd verifies against the same key.
    SigningKey key;
};

void TestTalvikUpdate::initTestCase()
{
    QString error;
    // Without a key no package can be signed, so every later test would fail in package().
    QVERIFY2(key.make(&error), qPrintable(error));
}

std::unique_ptr<FirmwarePackage> TestTalvikUpdate::package(int size, FirmwarePackage::HashLine line)
{
    auto made = std::make_unique<FirmwarePackage>();
    QString error;
    // qFail only records the failure; the nullptr return is why each caller follows with
    // QVERIFY(files) to stop its own test function.
    if (!made->make(key, imageBytes(size), line, &error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return nullptr;
    }
    return made;
}

void TestTalvikUpdate::updateRunsToTheEnd_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<FirmwarePackage::HashLine>("hashLine");
    QTest::addColumn<QList<int>>("packetSizes");
    QTest::addColumn<QList<int>>("progress");
    // Progress is the cumulative byte count over the image size, truncated: 2048/5000 gives 40,
    // 4096/5000 gives 81, and the last 904 bytes give 100; packets are at most 2048 bytes.
    QTest::newRow("5000 bytes, sha256sum line") << 5000 << FirmwarePackage::HashLine::Sha256sum
                                                << QList<int>{2048, 2048, 904} << QList<int>{40, 81, 100};
    // An image of exactly two full packets leaves no short tail packet.
    QTest::newRow("4096 bytes, digest and line feed")
        << 4096 << FirmwarePackage::HashLine::DigestOnly << QList<int>{2048, 2048} << QList<int>{50, 100};
    QTest::newRow("one byte") << 1 << FirmwarePackage::HashLine::Sha256sum << QList<int>{1}
                              << QList<int>{100};
}

void TestTalvikUpdate::updateRunsToTheEnd()
{
    QFETCH(int, imageSize);
    QFETCH(FirmwarePackage::HashLine, hashLine);
    QFETCH(QList<int>, packetSizes);
    QFETCH(QList<int>, progress);
    const auto files = package(imageSize, hashLine);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    d.heard.clear();
    // Discovery's frames were cleared from heard just above, so expectedCodes starts at the update
    // request.
    QSignalSpy started(&d.talvik, &Talvik::startUpdate);
    QSignalSpy progressed(&d.talvik, &Talvik::updateProgress);
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy finished(&d.device, &SimulatedVelmora::updateFinished);
    LogCapture log;

    // The request leaves before updateDevice returns, so the state already shows the update
    // request being awaited.
    QCOMPARE(d.talvik.updateDevice(files->url()), QStringLiteral("updated"));
    QCOMPARE(started.count(), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForUpdateRequest);
    QVERIFY(succeeded.wait(longWait));

    QCOMPARE(failed.count(), 0);
    QCOMPARE(started.count(), 1);
    QCOMPARE(ints(progressed), progress);
    // Request, hash and signature go once each, then one firmware frame per packet, then the exit.
    QList<int> expectedCodes{0x10, 0x20, 0x15};
    for (int i = 0; i < packetSizes.size(); ++i)
        expectedCodes << 0x40;
    expectedCodes << 0x45;
    QCOMPARE(wireCodes(d.heard), expectedCodes);
    QList<int> sizes;
    for (const QByteArray &frame : framesWithCode(d.heard, 0x40))
        sizes << int(body(frame).size());
    QCOMPARE(sizes, packetSizes);

    // The device has the image whose SHA-256 it was given, and a signature that verifies.
    const QByteArray image = imageBytes(imageSize);
    const QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    QCOMPARE(d.device.receivedHash(), digest);
    QCOMPARE(files->hashLine().left(64), digest.toHex());
    QCOMPARE(d.device.receivedImage(), image);
    QString error;
    QVERIFY2(files->isSignatureOfImage(d.device.receivedSignature(), &error), qPrintable(error));
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().first().toBool());

    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.responseTimer()->isActive());
    QVERIFY(!d.signatureEraseTimer()->isActive());
    QVERIFY(!d.exitAnswerTimer()->isActive());

    // The size is logged from the package, before any packet is sent.
    QVERIFY(log.contains(talvikTag + "Firmware size: " + QString::number(imageSize)));
    QStringList packetLines;
    QStringList expectedPacketLines;
    for (const QString &line : log.lines())
        if (line.startsWith(talvikTag + "Send Buffer size: ") || line.startsWith(narrowTag))
            packetLines << line;
    const QString signatureLine =
        narrowTag + "handleCommandReceivedStr signature reponse received with parameter: ";
    // Both signature answers come before the first packet line: the image is held until "erased".
    expectedPacketLines << signatureLine + "\"acked\"" << signatureLine + "\"erased\"";
    int offset = 0;
    for (int i = 0; i < packetSizes.size(); ++i) {
        // offset is the running total logged per packet: for 5000 bytes it reads 2048, 4096 and
        // 5000.
        offset += packetSizes.at(i);
        expectedPacketLines << talvikTag + "Send Buffer size: " + QString::number(packetSizes.at(i))
                            << narrowTag + "handleCommandReceivedStr firmware packet " +
                                   QString::number(offset) + " sent"
                            << narrowTag + "handleCommandReceivedStr upload progress: " +
                                   QString::number(progress.at(i)) + "%";
    }
    QCOMPARE(packetLines, expectedPacketLines);
    // Each step of the update must appear as a send in the log, regardless of how many packets
    // there were.
    for (const char *step : {"REQUEST", "HASH", "SIGNATURE", "FIRMWARE", "EXIT"})
        QVERIFY(log.contains(talvikTag + "->SEND COMMAND_UPDATE_" + step));
}

void TestTalvikUpdate::signatureAckedWaitsForErased()
{
    const auto files = package(3000);
    QVERIFY(files);
    Driver d;
    // Checks the real bound before any test shortens it.
    QCOMPARE(d.signatureEraseTimer()->interval(), 60000);
    QVERIFY(d.signatureEraseTimer()->isSingleShot());
    QVERIFY(!d.signatureEraseTimer()->isActive());
    // "erased" comes 400 ms after "acked", so the checks in the lambda see the driver in that
    // waiting window.
    d.device.setSignatureAnswer(true, 400);
    // Connected before the driver's own handler, so it sees the moment before "erased" acts.
    qsizetype packetsBeforeErased = -1;
    bool waitBoundRunning = false;
    bool responseTimerRunning = true;
    connect(d.codec, &SerialPortCommand::commandReceivedStr, this, [&](int command, const QString &text) {
        // Command 13 with text "erased" is the signature's second answer; the values are taken
        // before the driver acts on it.
        if (command == 13 && text == QLatin1String("erased")) {
            packetsBeforeErased = framesWithCode(d.link->sent, 0x40).size();
            waitBoundRunning = d.signatureEraseTimer()->isActive();
            responseTimerRunning = d.responseTimer()->isActive();
        }
    });
    d.startDiscovered();
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    d.talvik.updateDevice(files->url());
    QVERIFY(succeeded.wait(longWait));
    // No packet left before "erased", the wait bound was running, and the response timer had
    // already been stopped by "acked".
    QCOMPARE(packetsBeforeErased, 0);
    QVERIFY(waitBoundRunning);
    QVERIFY(!responseTimerRunning);
    // The signature is not resent during the 400 ms wait, and 3000 bytes make two packets: 2048
    // and 952.
    QCOMPARE(d.device.frameCount(0x15), 1);
    QCOMPARE(d.device.receivedPacketCount(), 2);
    QVERIFY(!d.signatureEraseTimer()->isActive());
}

// A generous bound on "erased": the update fails instead of waiting for ever.
void TestTalvikUpdate::eraseThatNeverComesEndsTheUpdate()
{
    const auto files = package(3000);
    QVERIFY(files);
    Driver d;
    // -1 makes the device answer "acked" and never "erased".
    d.device.setSignatureAnswer(true, -1);
    d.startDiscovered();
    // Shortened after startDiscovered so the bound expires within longWait.
    d.signatureEraseTimer()->setInterval(300);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    LogCapture log;
    d.talvik.updateDevice(files->url());
    QVERIFY(failed.wait(longWait));
    QCOMPARE(log.count(talvikTag + "handleSignatureEraseDidNotArrive"), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(d.device.frameCount(0x40), 0);

    // An "erased" that comes after all does not start sending the image.
    const qsizetype sent = d.link->sent.size();
    // A fabricated late signature answer is fed straight into the codec, bypassing the device.
    d.codec->decodeData(deviceFrame(0x15, QByteArray(), 0x25));
    QCOMPARE(d.link->sent.size(), sent);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.signatureEraseTimer()->isActive());
    // The next exchange goes through: no second verdict on the update came before its answer.
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    // Only one updateFailed and no success came before the version answer, so the late answer
    // added no verdict.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(succeeded.count(), 0);
    QCOMPARE(d.device.frameCount(0x40), 0);
}

void TestTalvikUpdate::exitAnsweredFailed()
{
    const auto files = package(3000);
    QVERIFY(files);
    Driver d;
    d.device.injectFault(SimulatedFault::ExitFailed);
    d.startDiscovered();
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    QSignalSpy progressed(&d.talvik, &Talvik::updateProgress);
    d.talvik.updateDevice(files->url());
    QVERIFY(failed.wait(longWait));
    QCOMPARE(succeeded.count(), 0);
    // 2048/3000 truncates to 68; progress reaches 100 even though the exit answer then reports
    // failure.
    QCOMPARE(ints(progressed), (QList<int>{68, 100}));
    QCOMPARE(d.device.receivedImage(), imageBytes(3000));
    // The exit is sent once and not retried after a failed answer.
    QCOMPARE(d.device.frameCount(0x45), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.responseTimer()->isActive());
    QVERIFY(!d.exitAnswerTimer()->isActive());
    // A later request still works, and no second failure arrives ahead of its answer.
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    QCOMPARE(failed.count(), 1);
}

void TestTalvikUpdate::packetNotValidatedIsSentAgain_data()
{
    QTest::addColumn<int>("answerByte");
    QTest::addColumn<QString>("decodedLine");
    // Answer byte 0 is decoded as a normal command; 0x33 is logged by the codec as unknown. Both
    // leave the packet unaccepted.
    QTest::newRow("acked") << 0 << talvikTag + "handleCommandReceivedStr command: 15";
    QTest::newRow("unknown answer byte")
        << 0x33
        << QStringLiteral("SerialPortCommand       - decodeCommand UPDATE_FIRMWARE - Unknown answer 0x33");
}

// The response timer runs on past the answer; its expiry (run at once here) sends the packet again.
void TestTalvikUpdate::packetNotValidatedIsSentAgain()
{
    QFETCH(int, answerByte);
    QFETCH(QString, decodedLine);
    const auto files = package(5000);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    // Only the first firmware packet gets the bad answer; the third argument is the answer byte.
    d.device.injectFault(SimulatedFault::PacketNotValidated, 1, answerByte);
    QSignalSpy progressed(&d.talvik, &Talvik::updateProgress);
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    LogCapture log;
    d.talvik.updateDevice(files->url());
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(decodedLine), longWait);
    // The driver stays on the packet, the timer keeps running and no progress is reported for it.
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForUpdateFirmware);
    QVERIFY(d.responseTimer()->isActive());
    QCOMPARE(progressed.count(), 0);
    const QByteArray firstPacket = d.link->sent.last();

    d.handler->timeout();
    // The expiry resends the same bytes, not the next packet.
    QCOMPARE(d.link->sent.last(), firstPacket);
    QVERIFY(succeeded.wait(longWait));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(ints(progressed), (QList<int>{40, 81, 100}));
    const QList<QByteArray> packets = framesWithCode(d.heard, 0x40);
    // Three packets for 5000 bytes plus the one repeat, and the repeat equals the first.
    QCOMPARE(packets.size(), 4);
    QCOMPARE(packets.at(0), packets.at(1));
    QCOMPARE(d.device.receivedImage(), imageBytes(5000));
}

// The one test on the real response timer: resend after 3000 ms, failure after 3000 more.
void TestTalvikUpdate::noAnswerToTheThirdPacket()
{
    const auto files = package(5000);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    // 3000 ms is the real resend interval; the wait below relies on the real timer running twice.
    QCOMPARE(d.responseTimer()->interval(), 3000);
    connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
        // Counted on arrival, so the fault covers the third packet and its resend.
        if (wireCode(frame) == 0x40 && d.device.frameCount(0x40) == 3)
            d.device.injectFault(SimulatedFault::NoAnswer, 2); // this packet and its resend
    });
    QStringList events;
    connect(&d.talvik, &Talvik::updateFailed, this, [&] { events << "failed"; });
    connect(&d.talvik, &Talvik::connectionLost, this, [&] { events << "lost"; });
    QSignalSpy progressed(&d.talvik, &Talvik::updateProgress);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    d.talvik.updateDevice(files->url());
    QVERIFY(failed.wait(longWait));

    // The update is reported failed before the connection loss.
    QCOMPARE(events, (QStringList{"failed", "lost"}));
    // Progress stops at 81: the third packet was never accepted.
    QCOMPARE(ints(progressed), (QList<int>{40, 81}));
    const QList<QByteArray> packets = framesWithCode(d.heard, 0x40);
    QCOMPARE(packets.size(), 4);
    QCOMPARE(packets.at(3), packets.at(2));
    // The third packet is the 904-byte tail of the 5000-byte image.
    QCOMPARE(body(packets.at(2)).size(), 904);
    // After the second expiry the driver re-connects, and the PING is the last frame sent.
    QCOMPARE(d.link->sent.last(), hex("40800100c1"));
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
    QVERIFY(discovered.wait(longWait));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(failed.count(), 1);
}

void TestTalvikUpdate::badPackageIsRefused_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QString>("spoiledFile");
    // For rows with leftAsFolder, the removed file is replaced by a directory of the same name.
    QTest::addColumn<bool>("leftAsFolder"); // there but not readable, instead of missing
    QTest::addColumn<QString>("packageLine");
    QTest::addColumn<int>("failures");

    const QString cannotOpen = packageTag + "Error: cannot open file";
    // A missing signature file makes updateDevice return "badFile" without updateFailed; the
    // unreadable rows report one failure.
    QTest::newRow("no signature file") << 3000 << "qln-wqx.sign" << false << cannotOpen << 0;
    // A folder of that name: the tests run as root, who reads any file.
    for (const char *name : {"qln-wqx.hash", "qln-wqx.sign", "qln-wqx.bin"})
        QTest::addRow("%s unreadable", name) << 3000 << QString::fromLatin1(name) << true << cannotOpen << 1;
    // Zero image bytes with no file spoiled: the package loader itself refuses the empty image.
    QTest::newRow("empty image") << 0 << QString() << false << packageTag + "Error: empty firmware image"
                                 << 1;
}

// Nothing is sent, queued or started; a package that is there but cannot be used ends the update
// the user asked for.
void TestTalvikUpdate::badPackageIsRefused()
{
    QFETCH(int, imageSize);
    QFETCH(QString, spoiledFile);
    QFETCH(bool, leftAsFolder);
    QFETCH(QString, packageLine);
    QFETCH(int, failures);

    const auto files = package(imageSize);
    QVERIFY(files);
    if (!spoiledFile.isEmpty()) {
        // The package's own path for that file name, inside its temporary folder.
        const QString path = files->filePath(qPrintable(spoiledFile));
        QVERIFY(QFile::remove(path));
        if (leftAsFolder)
            QVERIFY(QDir().mkdir(path));
    }
    Driver d;
    d.startDiscovered();
    const qsizetype sent = d.link->sent.size();
    QSignalSpy started(&d.talvik, &Talvik::startUpdate);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy progressed(&d.talvik, &Talvik::updateProgress);
    LogCapture log;
    QCOMPARE(d.talvik.updateDevice(files->url()), QStringLiteral("badFile"));
    // Exactly one line from the package loader and none from the driver: the refusal happens
    // before the driver logs anything.
    QCOMPARE(log.startingWith(packageTag), QStringList{packageLine});
    QCOMPARE(log.startingWith(talvikTag), QStringList());
    QCOMPARE(failed.count(), failures);
    QCOMPARE(started.count(), 0);
    QCOMPARE(progressed.count(), 0);
    // No frame left, nothing queued and the state is unchanged, so the driver can take the next
    // request.
    QCOMPARE(d.link->sent.size(), sent);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

void TestTalvikUpdate::pingAfterTheExitLeaves(Driver &d)
{
    // The controller's periodic PING once the exit has left (the state is Idle then).
    connect(&d.talvik, &Talvik::updateProgress, this, [&d](int progress) {
        // 100 is reported when the last packet is accepted, just before the exit is sent.
        if (progress == 100)
            QTimer::singleShot(0, &d.talvik, [&d] {
                if (d.talvik.isIdle())
                    d.talvik.ping();
            });
    });
}

// The PING takes the response timer over; the exit answer still ends the update.
void TestTalvikUpdate::exitAnsweredWhileAPingRuns()
{
    const auto files = package(3000);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    pingAfterTheExitLeaves(d);
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    LogCapture log;
    d.talvik.updateDevice(files->url());
    QVERIFY(succeeded.wait(longWait));
    // Two PINGs: the discovery one and the one queued after the exit.
    QTRY_COMPARE_WITH_TIMEOUT(d.device.frameCount(0x80), 2, longWait);
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
    // The exit goes out before the PING, and the exit's answer, arriving while the PING holds the
    // response timer, still yields success.
    QCOMPARE(wireCodes(d.heard).mid(d.heard.size() - 2), (QList<int>{0x45, 0x80}));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!d.exitAnswerTimer()->isActive());
}

void TestTalvikUpdate::exitAnswerThatDoesNotCome_data()
{
    QTest::addColumn<bool>("answeredLate");
    QTest::newRow("never answered") << false;
    QTest::newRow("answered after the bound") << true;
}

// Without the exit's own supervision (the PING has the response timer), a bound reports the update.
void TestTalvikUpdate::exitAnswerThatDoesNotCome()
{
    QFETCH(bool, answeredLate);
    const auto files = package(3000);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    // The real bound and its single-shot mode are checked before shortening it to 300 ms.
    QCOMPARE(d.exitAnswerTimer()->interval(), 10000);
    QVERIFY(d.exitAnswerTimer()->isSingleShot());
    d.exitAnswerTimer()->setInterval(300);
    connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
        if (wireCode(frame) != 0x45)
            return;
        // 1200 ms is well past the 300 ms bound, so the answer arrives after the update was
        // already reported failed.
        if (answeredLate)
            d.device.injectFault(SimulatedFault::Delay, 1, 1200);
        else
            d.device.injectFault(SimulatedFault::NoAnswer);
    });
    pingAfterTheExitLeaves(d);
    QSignalSpy succeeded(&d.talvik, &Talvik::updateSuccesful);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    LogCapture log;
    d.talvik.updateDevice(files->url());
    QVERIFY(failed.wait(longWait));
    // The bound's handler runs once, whether the answer never comes or comes late.
    QCOMPARE(log.count(talvikTag + "handleExitDidNotRespond"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(d.device.frameCount(0x80), 2, longWait);
    // A late answer is logged and dropped rather than producing a success.
    if (answeredLate)
        QTRY_VERIFY_WITH_TIMEOUT(
            log.contains(talvikTag +
                         "handleCommandReceivedStr exit answer ignored: no update exit awaits it"),
            longWait);
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(succeeded.count(), 0);
    // Only the exit went unanswered; the PING is answered, so the device is never reported lost.
    QCOMPARE(lost.count(), 0);
}

// A re-connection while the exit answer is awaited reports the update at once.
void TestTalvikUpdate::deviceLostWhileTheExitIsAwaited()
{
    const auto files = package(3000);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
        if (wireCode(frame) == 0x45)
            d.device.injectFault(SimulatedFault::NoAnswer, 2); // the exit and the PING
    });
    pingAfterTheExitLeaves(d);
    QSignalSpy failed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    d.talvik.updateDevice(files->url());
    QTRY_COMPARE_WITH_TIMEOUT(d.device.frameCount(0x80), 2, longWait);
    // The PING holds the response timer while the exit answer is still awaited.
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForPing);
    QCOMPARE(failed.count(), 0);
    // The simulated expiry stands in for the real 3000 ms; the PING is not resent, so this one
    // expiry ends the connection.
    d.handler->timeout(); // the PING is not answered: re-connection
    QCOMPARE(lost.count(), 1);
    // The re-connection reports the pending update at once, before its own bound would.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!d.exitAnswerTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
}

void TestTalvikUpdate::pulledOutDuringAnUpdate_data()
{
    // Row three has no frame to watch, so it relies on the signature-erase timer instead.
    QTest::addColumn<int>("pulledOutAt"); // the wire code of the host frame that finds it gone; 0: no frame
    QTest::addColumn<int>("occurrence");
    // The third packet is the 904-byte tail, after two accepted packets.
    QTest::newRow("during the third packet") << 0x40 << 3;
    QTest::newRow("while the exit answer is awaited") << 0x45 << 1;
    QTest::newRow("while the signature's erase is awaited") << 0 << 0;
}

// The device pulled out at any step of an update: the update fails once, at once, and the
// device is looked for again.
void TestTalvikUpdate::pulledOutDuringAnUpdate()
{
    QFETCH(int, pulledOutAt);
    QFETCH(int, occurrence);
    const auto files = package(5000);
    QVERIFY(files);
    Driver d;
    d.startDiscovered();
    if (pulledOutAt != 0) {
        connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
            // frameCount includes the frame just received, so occurrence 1 means the first such
            // frame.
            if (wireCode(frame) == pulledOutAt && d.device.frameCount(pulledOutAt) == occurrence)
                d.device.injectFault(SimulatedFault::Unplug);
        });
    } else {
        // "erased" never comes; the device is pulled out once the driver has taken "acked".
        d.device.setSignatureAnswer(true, -1);
        connect(d.link, &SerialPortCommunication::dataReceived, this, [&] {
            // The erase timer runs only between "acked" and "erased", so the unplug lands in that
            // window.
            if (d.signatureEraseTimer()->isActive() && d.device.isPluggedIn())
                d.device.unplug();
        });
    }
    QStringList events;
    connect(&d.talvik, &Talvik::updateFailed, this, [&] { events << "failed"; });
    connect(&d.talvik, &Talvik::connectionLost, this, [&] { events << "lost"; });
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QSignalSpy operationFailed(&d.talvik, &Talvik::talvikCommunicationFailed);
    d.talvik.updateDevice(files->url());
    QVERIFY(lost.wait(longWait));
    // Every row reports the update failed before the loss, and each only once.
    QCOMPARE(events, (QStringList{"failed", "lost"}));
    // An update's failure goes out only as updateFailed, never as a general communication failure.
    QCOMPARE(operationFailed.count(), 0);
    // Both update bounds are stopped, so none can report the update a second time later.
    QVERIFY(!d.signatureEraseTimer()->isActive());
    QVERIFY(!d.exitAnswerTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
}

// Runs the test class with a non-GUI application object and its event loop.
QTEST_GUILESS_MAIN(TestTalvikUpdate)
#include "tst_talvikupdate.moc"
