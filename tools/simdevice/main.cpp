// velmora-sim: a simulated Velmora device on a pseudo-terminal, for trying the program without
// the device. Prints the port to open and runs until SIGINT or SIGTERM.

#include "demomemory.h"
#include "identitypayloads.h"
#include "simulatedvelmora.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a socket pair. The signal handler writes one byte to end 1, and the event loop
// learns of the signal by reading end 0.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // write is safe to call in a signal handler. The Qt quit happens later, in the event loop,
    // when the byte is read.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool installTerminationHandlers()
{
    // SOCK_CLOEXEC keeps both ends out of any child process.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

QTextStream &out()
{
    // One static stream on stdout, shared by every printing lambda, so lines from different
    // signals do not interleave mid-line.
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "velmora-sim: " << message << Qt::endl;
    return 1;
}

// An option that was not given leaves *value at its default and counts as success. A given value
// that is not an integer fails; the range checks are left to the caller.
bool readInt(const QCommandLineParser &parser, const QString &option, int *value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    *value = parser.value(option).toInt(&ok);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Velmora device on a pseudo-terminal. Open the "
                                                    "printed port (or the link) at 115200 baud."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("link"), QStringLiteral("Keep <path> as a symbolic link to the current port."),
         QStringLiteral("path")},
        {QStringLiteral("memory"), QStringLiteral("Device memory read from <file> (raw dump bytes)."),
         QStringLiteral("file")},
        {QStringLiteral("demo"), QStringLiteral("Generated memory of <count> ventilations (default 3)."),
         QStringLiteral("count")},
        {QStringLiteral("serial"),
         QStringLiteral(
             "Serial number: 000 and 5 characters, or 4 characters, 2 hex digits and 3 characters."),
         QStringLiteral("text")},
        {QStringLiteral("device-version"), QStringLiteral("Firmware version text."), QStringLiteral("text")},
        {QStringLiteral("no-version"), QStringLiteral("Answer the version with all bytes 0xFF.")},
        {QStringLiteral("boot-version"), QStringLiteral("Boot loader version text."), QStringLiteral("text")},
        {QStringLiteral("packet-size"), QStringLiteral("Bytes per extraction data packet (default 256)."),
         QStringLiteral("bytes")},
        {QStringLiteral("rate"),
         QStringLiteral(
             "Line rate in bytes per second, both ways (11520 is 115200 baud 8N1; default: no limit)."),
         QStringLiteral("bytes")},
        {QStringLiteral("erase-delay"),
         QStringLiteral("Milliseconds from the erase request to \"erased\" (default 50)."),
         QStringLiteral("ms")},
        {QStringLiteral("no-erase-ack"), QStringLiteral("Do not answer \"acked\" before \"erased\".")},
        {QStringLiteral("signature-delay"),
         QStringLiteral("Milliseconds from the signature to \"erased\" (default 50)."), QStringLiteral("ms")},
        {QStringLiteral("no-signature-ack"),
         QStringLiteral("Do not answer \"acked\" before \"erased\" to the signature.")},
        {QStringLiteral("quiet"), QStringLiteral("Do not print the frames.")},
    });
    parser.process(app);

    SimulatedVelmora device;

    // --memory takes precedence, and --demo is then ignored even if given.
    if (parser.isSet(QStringLiteral("memory"))) {
        QFile file(parser.value(QStringLiteral("memory")));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        device.setMemory(file.readAll());
    } else {
        int count = 3;
        // The demo count defaults to 3; only a negative or non-numeric count is rejected.
        if (!readInt(parser, QStringLiteral("demo"), &count) || count < 0)
            return fail(QStringLiteral("--demo needs a count of 0 or more"));
        device.setMemory(makeDemoMemory(count));
    }
    if (parser.isSet(QStringLiteral("serial")) &&
        !device.setSerialNumber(parser.value(QStringLiteral("serial"))))
        return fail(QStringLiteral("the serial number is in neither form"));
    if (parser.isSet(QStringLiteral("device-version")))
        device.setVersion(parser.value(QStringLiteral("device-version")));
    // Checked after --device-version, so --no-version wins when both are given.
    if (parser.isSet(QStringLiteral("no-version")))
        device.setVersionPayload(IdentityPayloads::unknownVersion());
    if (parser.isSet(QStringLiteral("boot-version")))
        device.setBootVersion(parser.value(QStringLiteral("boot-version")));

    // The device's own packet size is the default, so an unset --packet-size leaves it unchanged.
    int packetSize = device.packetSize();
    int rate = 0;
    int eraseDelay = 50;
    int signatureDelay = 50;
    if (!readInt(parser, QStringLiteral("packet-size"), &packetSize) || packetSize < 1)
        return fail(QStringLiteral("--packet-size needs a positive number"));
    if (!readInt(parser, QStringLiteral("rate"), &rate) || rate < 0)
        return fail(QStringLiteral("--rate needs a number of bytes per second"));
    // Negative delays pass this check. The device then never sends "erased" for that step, because
    // a negative delay neither finishes at once nor starts a timer.
    if (!readInt(parser, QStringLiteral("erase-delay"), &eraseDelay) ||
        !readInt(parser, QStringLiteral("signature-delay"), &signatureDelay))
        return fail(QStringLiteral("the delays are milliseconds"));
    device.setPacketSize(packetSize);
    device.setLineRate(rate);
    device.setEraseAnswer(!parser.isSet(QStringLiteral("no-erase-ack")), eraseDelay);
    device.setSignatureAnswer(!parser.isSet(QStringLiteral("no-signature-ack")), signatureDelay);

    if (!installTerminationHandlers())
        return fail(QStringLiteral("cannot install the signal handlers"));
    // Watches the read end of the socket pair, so a signal turns into an activation in the event
    // loop.
    QSocketNotifier termination(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&termination, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        // Drains the byte the handler wrote, so the notifier does not fire again for it.
        [[maybe_unused]] const ssize_t count = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });

    // Connected before start(), which plugs the device in and emits pluggedIn. A connection made
    // later would miss the first port line.
    QObject::connect(&device, &SimulatedVelmora::pluggedIn, &app,
                     [](const QString &port) { out() << "port: " << port << Qt::endl; });
    QObject::connect(&device, &SimulatedVelmora::unplugged, &app, [] { out() << "unplugged" << Qt::endl; });
    if (!parser.isSet(QStringLiteral("quiet"))) {
        QObject::connect(&device, &SimulatedVelmora::frameReceived, &app, [](const QByteArray &frame) {
            out() << "host:   " << frame.toHex(' ') << Qt::endl;
        });
        QObject::connect(&device, &SimulatedVelmora::badFrameReceived, &app, [](const QByteArray &frame) {
            out() << "host (bad CRC): " << frame.toHex(' ') << Qt::endl;
        });
        QObject::connect(&device, &SimulatedVelmora::answerSent, &app, [](const QByteArray &frame) {
            out() << "device: " << frame.toHex(' ') << Qt::endl;
        });
    }

    // Empty when --link is not given; the link then does nothing.
    const QString link = parser.value(QStringLiteral("link"));
    if (!device.start(link))
        return fail(device.errorString());
    if (!link.isEmpty())
        out() << "link: " << link << Qt::endl;
    out() << "memory: " << device.memory().size() << " bytes" << Qt::endl;

    const int result = app.exec();
    // Unplugs the device and removes the link after the event loop has quit.
    device.stop();
    return result;
}
