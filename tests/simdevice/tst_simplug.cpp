// Unplugging and plugging in the simulated device, its fixed link path, what a serial port on a
// slave whose master is gone does, and the stand-alone velmora-sim program.

#include "framebytes.h"
#include "hostport.h"
#include "simulatedvelmora.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Tests start SimulatedVelmora devices, some with a link path in a temporary directory, and talk
// to them through HostPort. They check that each plug-in makes the link point at the current port
// and that unplug and stop remove it, how a host port behaves when the device goes away with and
// without close-on-error, an Unplug fault that takes the device away and back by itself, that a
// running download is forgotten across unplug, and that start will not overwrite a regular file.
// The last test runs the velmora-sim program, talks to it through its link and ends it with a
// signal.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QByteArray pingFrame = hex("40800100c1");
const QByteArray pingAnswer = hex("4080000100c4");

// The tests accept either code as the report of a lost line rather than one exact value.
bool isPortError(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
}

} // namespace

class TestSimPlug : public QObject
{
    Q_OBJECT

private slots:
    void linkFollowsEachPlugIn();
    void hostClosingOnErrorSeesOneError();
    void hostKeepingThePortOpenSeesRepeatedErrors();
    void unplugFaultAndReturn();
    void unplugForgetsTheRunningDownload();
    void linkRefusesToReplaceAFile();
    void standAloneProgram_data();
    void standAloneProgram();
};

void TestSimPlug::linkFollowsEachPlugIn()
{
    QTemporaryDir dir;
    // The link does not exist yet; QTemporaryDir removes the directory and anything left in it.
    const QString link = dir.filePath(QStringLiteral("velmora"));
    SimulatedVelmora device;
    QSignalSpy plugged(&device, &SimulatedVelmora::pluggedIn);
    QVERIFY2(device.start(link), qPrintable(device.errorString()));
    QCOMPARE(plugged.count(), 1);
    // pluggedIn carries the new port name as its first argument.
    QCOMPARE(plugged.at(0).at(0).toString(), device.portName());
    QCOMPARE(QFileInfo(link).symLinkTarget(), device.portName());

    HostPort host;
    QVERIFY(host.open(link));
    host.send(pingFrame);
    QCOMPARE(host.readFrame().toHex(), pingAnswer.toHex());
    host.close();

    device.unplug();
    QVERIFY(!device.isPluggedIn());
    QCOMPARE(device.portName(), QString());
    QVERIFY(!QFileInfo(link).isSymLink()); // the port is gone while unplugged
    // Opening fails because the link itself is gone, not just the port behind it.
    QVERIFY(!host.open(link));

    QVERIFY(device.plugIn());
    // The port may have a new name after plugIn, so the link is compared with the current
    // portName.
    QCOMPARE(QFileInfo(link).symLinkTarget(), device.portName());
    QVERIFY(host.open(link));
    host.send(pingFrame);
    QCOMPARE(host.readFrame().toHex(), pingAnswer.toHex());
    host.close();

    device.stop();
    // stop removes the link as well.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimPlug::hostClosingOnErrorSeesOneError()
{
    SimulatedVelmora device;
    QVERIFY(device.start());
    HostPort host;
    QVERIFY(host.open(device.portName()));
    host.send(pingFrame);
    QCOMPARE(host.readFrame().toHex(), pingAnswer.toHex());
    // Recorded after the exchange, so any readyRead raised by the unplug would show.
    const int readsBefore = host.readyReadCount();

    QSignalSpy errors(&host.port(), &QSerialPort::errorOccurred);
    device.unplug();
    QVERIFY(errors.wait());
    QCOMPARE(host.errors().size(), 1);
    QVERIFY2(isPortError(host.errors().first()), qPrintable(QString::number(host.errors().first())));
    QVERIFY(!host.isOpen());
    QCOMPARE(host.readyReadCount(), readsBefore); // the end of the line is no data

    // A whole dialogue later, through many turns of the event loop, still no further error.
    QVERIFY(device.plugIn());
    HostPort second;
    QVERIFY(second.open(device.portName()));
    second.send(pingFrame);
    QCOMPARE(second.readFrame().toHex(), pingAnswer.toHex());
    QCOMPARE(host.errors().size(), 1);
}

// QSerialPort (Qt 6.4) reads the hung-up slave as end of file and reports it as an error with a
// stale errno, without disabling its notifier: the error comes again at every turn of the event
// loop until the port is closed. A driver must close the port on it.
void TestSimPlug::hostKeepingThePortOpenSeesRepeatedErrors()
{
    SimulatedVelmora device;
    QVERIFY(device.start());
    HostPort host;
    host.setCloseOnError(false);
    QVERIFY(host.open(device.portName()));
    const int readsBefore = host.readyReadCount();

    QSignalSpy errors(&host.port(), &QSerialPort::errorOccurred);
    device.unplug();
    // Waits until three errors have arrived or a wait times out; three show the error repeating.
    while (errors.count() < 3 && errors.wait()) {
    }
    QVERIFY(errors.count() >= 3);
    // With close-on-error off the port stays open, and only close at the end stops the repetition.
    QVERIFY(host.isOpen());
    QCOMPARE(host.readyReadCount(), readsBefore);
    for (const QList<QVariant> &arguments : std::as_const(errors))
        QVERIFY(isPortError(arguments.at(0).value<QSerialPort::SerialPortError>()));
    host.close();
}

void TestSimPlug::unplugFaultAndReturn()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("velmora"));
    SimulatedVelmora device;
    QVERIFY(device.start(link));
    HostPort host;
    QVERIFY(host.open(link));

    QSignalSpy unplugged(&device, &SimulatedVelmora::unplugged);
    QSignalSpy plugged(&device, &SimulatedVelmora::pluggedIn);
    QSignalSpy hostErrors(&host.port(), &QSerialPort::errorOccurred);
    // The device hears the ping, then unplugs, then plugs itself back in.
    device.injectFault(SimulatedFault::Unplug, 1, 40);
    host.send(pingFrame);
    QVERIFY(unplugged.wait());
    QCOMPARE(device.frameCount(0x80), 1);
    // The error may already have arrived while waiting for unplugged, so the count is checked
    // before waiting.
    QVERIFY(hostErrors.count() > 0 || hostErrors.wait());
    QVERIFY(!host.isOpen());

    QVERIFY(plugged.wait());
    QCOMPARE(QFileInfo(link).symLinkTarget(), device.portName());
    QVERIFY(host.open(link));
    host.send(pingFrame);
    QCOMPARE(host.readFrame().toHex(), pingAnswer.toHex());
    QCOMPARE(device.frameCount(0x80), 2);
    host.close();
}

void TestSimPlug::unplugForgetsTheRunningDownload()
{
    SimulatedVelmora device;
    QVERIFY(device.start());
    // Twelve bytes in packets of four make a download of three packets, of which only the first is
    // read.
    device.setMemory(QByteArray(12, 'm'));
    device.setPacketSize(4);
    auto host = std::make_unique<HostPort>();
    QVERIFY(host->open(device.portName()));
    host->send(hex("40a00100b8"));
    QCOMPARE(host->readFrame().toHex(), QByteArray("40a0000100b4"));
    QVERIFY(!host->readFrame().isEmpty());

    device.unplug();
    QVERIFY(device.plugIn());
    // The old port died with the unplug, so a new HostPort is needed.
    host = std::make_unique<HostPort>();
    QVERIFY(host->open(device.portName()));
    QSignalSpy heard(&device, &SimulatedVelmora::frameReceived);
    host->send(hex("40a50200a550")); // the verdict on the packet before the power went
    QVERIFY(heard.wait());
    host->send(pingFrame);
    QCOMPARE(host->readFrame().toHex(), pingAnswer.toHex());
    // The answered ping shows the device still works after the verdict, and its memory is
    // unchanged.
    QCOMPARE(device.memory(), QByteArray(12, 'm'));
}

void TestSimPlug::linkRefusesToReplaceAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    SimulatedVelmora device;
    // A regular file at the link path makes start fail, with an error string and the device left
    // unplugged.
    QVERIFY(!device.start(path));
    QVERIFY(!device.isPluggedIn());
    QVERIFY(!device.errorString().isEmpty());
    // stop after a failed start must not remove the file, as its unchanged content shows.
    device.stop();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestSimPlug::standAloneProgram_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSimPlug::standAloneProgram()
{
    QFETCH(int, signalNumber);

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("velmora"));
    QProcess program;
    // stderr goes straight to the test's own, leaving stdout for the lines parsed below.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELMORA_SIM_PATH),
                  {QStringLiteral("--link"), link, QStringLiteral("--serial"), QStringLiteral("12345a678"),
                   QStringLiteral("--demo"), QStringLiteral("2"), QStringLiteral("--packet-size"),
                   QStringLiteral("64"), QStringLiteral("--quiet")});
    QVERIFY(program.waitForStarted());

    QByteArray output;
    // Reads stdout until the memory line appears, waiting at most 10 s for each chunk and printing
    // what came so far on failure.
    while (!output.contains("memory: ")) {
        QSignalSpy printed(&program, &QProcess::readyReadStandardOutput);
        QVERIFY2(printed.wait(10000), output.constData());
        output += program.readAllStandardOutput();
    }
    QVERIFY2(output.contains("port: /dev/"), output.constData());
    QVERIFY2(output.contains("link: " + link.toLocal8Bit()), output.constData());

    HostPort host;
    QVERIFY(host.open(link));
    host.send(hex("4075010054"));
    QCOMPARE(host.readFrame().toHex(), QByteArray("4075000900313233345a363738e9"));
    host.send(hex("40a00100b8"));
    QCOMPARE(host.readFrame().toHex(), QByteArray("40a0000100b4"));
    const QByteArray firstPacket = host.readFrame();
    // The payload size follows --packet-size 64.
    QCOMPARE(FrameBytes::devicePayload(firstPacket).size(), 64);
    QVERIFY(FrameBytes::devicePayload(firstPacket).startsWith(hex("f1efccaa")));
    host.close();

    QSignalSpy finished(&program, &QProcess::finished);
    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(finished.wait(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestSimPlug)
#include "tst_simplug.moc"
