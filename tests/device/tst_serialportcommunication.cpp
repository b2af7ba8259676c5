/*
 * Tests SerialPortCommunication's port handling against ScriptedTerminal endpoints opened through
 * their slavePath. It covers the adapter search, opening and closing, writing, reading, and a port
 * that disappears. ListedPortsLink replaces the system port list with one the test fills, so the
 * search can be driven with chosen manufacturer names. Tests capture the log after setup and check
 * the lines the link writes, and they wait on the event loop where bytes or errors arrive later.
 */
#include "logcapture.h"
#include "scriptedterminal.h"
#include "serialportcommunication.h"

#include <QtTest>

#include <functional>

namespace {

// A link whose adapter search sees the ports the test lists.
class ListedPortsLink : public SerialPortCommunication
{
public:
    // Filled by the test with path, description and manufacturer, in that order, as the Port log
    // lines show.
    QList<SerialPortDescription> ports;

protected:
    // Replaces the system list, so the search sees only the ports above.
    QList<SerialPortDescription> availablePorts() const override { return ports; }
};

const QString tag = "SerialPortCommunication - ";

// Returns once the event loop has gone round `passes` times: each zero timer
// fires on a later pass than the one that started it.
void letEventLoopTurn(int passes)
{
    int turns = 0;
    // turn captures itself by reference, and each pass schedules a copy that still refers to the
    // same turns and turn, both alive until qWaitFor returns.
    std::function<void()> turn = [&] {
        if (++turns < passes)
            QTimer::singleShot(0, turn);
    };
    QTimer::singleShot(0, turn);
    // On timeout QVERIFY fails and returns from this helper; the 5000 ms bound keeps a test from
    // hanging.
    QVERIFY(QTest::qWaitFor([&] { return turns >= passes; }, 5000));
}

} // namespace

class TestSerialPortCommunication : public QObject
{
    Q_OBJECT

private slots:
    void adapterSearch_data();
    void adapterSearch();
    void namedPortSkipsSearch();
    void openWhileOpenKeepsPort();
    void closeWithoutPort();
    void sendWithoutPort();
    void bytesBothWays();
    void vanishedPortIsClosedOnce();
};

void TestSerialPortCommunication::adapterSearch_data()
{
    QTest::addColumn<QStringList>("manufacturers");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("portsLogged");

    // Only an exact FTDI matches, and the search stops at the first match. portsLogged therefore
    // counts the ports up to and including the chosen one, or all of them when none matches.
    QTest::newRow("two adapters, first wins") << QStringList{"FTDI", "FTDI"} << 0 << 1;
    QTest::newRow("other port listed first") << QStringList{"Prolific", "FTDI", "FTDI"} << 1 << 2;
    QTest::newRow("lower case is not the adapter") << QStringList{"ftdi"} << -1 << 1;
    // A trailing space, a suffix and a prefix each break the exact match.
    QTest::newRow("added character") << QStringList{"FTDI ", "FTDI Ltd", "xFTDI"} << -1 << 3;
    QTest::newRow("no ports") << QStringList{} << -1 << 0;
}

void TestSerialPortCommunication::adapterSearch()
{
    QFETCH(QStringList, manufacturers);
    QFETCH(int, chosen);
    QFETCH(int, portsLogged);

    QList<ScriptedTerminal *> terminals;
    ListedPortsLink link;
    for (const QString &manufacturer : manufacturers) {
        // Parented to the test object, so the terminals are still freed if a check returns before
        // qDeleteAll.
        auto *terminal = new ScriptedTerminal(this);
        QVERIFY(terminal->isOpen());
        terminals.append(terminal);
        link.ports.append({terminal->slavePath(), "USB Serial", manufacturer});
    }

    LogCapture log;
    // An empty name starts the search over the listed ports.
    const bool opened = link.openSerialPort(QString(), 115200);
    QCOMPARE(opened, chosen >= 0);
    // The first line gives the port count, even for an empty list.
    QCOMPARE(log.lines().first(), tag + "Available ports: " + QString::number(manufacturers.size()));
    QCOMPARE(log.startingWith(tag + "Port: ").size(), portsLogged);
    QCOMPARE(log.contains(tag + "FOUND FTDI"), chosen >= 0);
    if (chosen >= 0) {
        const QString name = terminals.at(chosen)->slavePath();
        QVERIFY(log.contains(tag + "Port: " + name + " - USB Serial - FTDI"));
        QVERIFY(log.contains(tag + "Open port: " + name + " at 115200"));
        QVERIFY(log.contains(tag + "Port " + name + " opened"));
    } else {
        // With no match the name stays empty, so the line holds two spaces where the name would
        // be.
        QVERIFY(log.contains(tag + "Open port:  at 115200"));
        QVERIFY(log.contains(tag + "Port  not opened"));
    }
    qDeleteAll(terminals);
}

void TestSerialPortCommunication::namedPortSkipsSearch()
{
    ScriptedTerminal terminal;
    ListedPortsLink link;
    // A listed FTDI entry whose path does not exist; when a name is given, the search must not
    // run.
    link.ports.append({"/dev/does-not-exist", "x", "FTDI"});
    LogCapture log;
    QVERIFY(link.openSerialPort(terminal.slavePath(), 115200));
    QVERIFY(log.startingWith(tag + "Available ports:").isEmpty());
    QCOMPARE(log.lines(), (QStringList{tag + "Open port: " + terminal.slavePath() + " at 115200",
                                       tag + "Port " + terminal.slavePath() + " opened"}));
}

void TestSerialPortCommunication::openWhileOpenKeepsPort()
{
    ScriptedTerminal first;
    ScriptedTerminal second;
    SerialPortCommunication link;
    QVERIFY(link.openSerialPort(first.slavePath(), 115200));

    LogCapture log;
    // A second open while a port is open returns true but keeps the first port. The new name and
    // rate only appear in the log.
    QVERIFY(link.openSerialPort(second.slavePath(), 9600));
    QVERIFY(log.contains(tag + "Port " + second.slavePath() + " already open"));

    link.sendData("abc");
    // The bytes reach the first terminal, so the first port is still the one in use.
    QVERIFY(first.waitForBytes(3));
    QCOMPARE(first.takeReceived(), QByteArray("abc"));
}

void TestSerialPortCommunication::closeWithoutPort()
{
    SerialPortCommunication link;
    LogCapture log;
    link.closeSerialPort();
    // Closing logs even when no port was open.
    QCOMPARE(log.lines(), QStringList{tag + "Close port"});
}

void TestSerialPortCommunication::sendWithoutPort()
{
    SerialPortCommunication link;
    LogCapture log;
    link.sendData("abc");
    QVERIFY(log.lines().isEmpty());

    // A port that failed to open leaves nothing to write to either.
    link.openSerialPort("/dev/no-such-port", 115200);
    // Clears the lines from the failed open, so only what sendData logs is checked.
    log.clear();
    link.sendData("abc");
    QVERIFY(log.lines().isEmpty());
}

void TestSerialPortCommunication::bytesBothWays()
{
    ScriptedTerminal terminal;
    SerialPortCommunication link;
    QSignalSpy received(&link, &SerialPortCommunication::dataReceived);
    QVERIFY(link.openSerialPort(terminal.slavePath(), 115200));

    // fromHex skips the space, so five bytes go out.
    link.sendData(QByteArray::fromHex("408001 00c1"));
    QVERIFY(terminal.waitForBytes(5));
    QCOMPARE(terminal.takeReceived(), QByteArray::fromHex("40800100c1"));

    LogCapture log;
    const QByteArray answer = QByteArray::fromHex("4080000100c4");
    terminal.write(answer);
    QByteArray joined;
    // The answer may arrive split over several dataReceived signals, so each poll rejoins all of
    // them until enough bytes have arrived.
    QVERIFY(QTest::qWaitFor(
        [&] {
            joined.clear();
            for (const auto &arguments : std::as_const(received))
                joined += arguments.first().toByteArray();
            return joined.size() >= answer.size();
        },
        5000));
    QCOMPARE(joined, answer);
    const QByteArray firstRead = received.first().first().toByteArray();
    // Each read is logged as hex, so the first line matches only the first chunk.
    QCOMPARE(log.lines().first(), tag + "readData: " + QString::fromLatin1(firstRead.toHex()));

    // Nothing is written once the port is closed: the next byte after opening again comes alone.
    link.closeSerialPort();
    // Sent while closed, so it never reaches the terminal; only y arrives after reopening.
    link.sendData("x");
    QVERIFY(link.openSerialPort(terminal.slavePath(), 115200));
    link.sendData("y");
    QVERIFY(terminal.waitForBytes(1));
    QCOMPARE(terminal.takeReceived(), QByteArray("y"));
}

void TestSerialPortCommunication::vanishedPortIsClosedOnce()
{
    ScriptedTerminal terminal;
    SerialPortCommunication link;
    QVERIFY(link.openSerialPort(terminal.slavePath(), 115200));

    LogCapture log;
    // Closing the terminal makes the link's port report an error.
    terminal.close();
    const QString errorLine = tag + "Port error: ";
    QVERIFY(QTest::qWaitFor([&] { return !log.startingWith(errorLine).isEmpty(); }, 5000));
    // A port left open would report the same error on every pass of the event loop.
    letEventLoopTurn(50);
    // Still exactly one error line after 50 passes of the loop.
    QCOMPARE(log.startingWith(errorLine).size(), 1);

    log.clear();
    link.closeSerialPort();
    // The close after the error logs only Close port.
    QCOMPARE(log.lines(), QStringList{tag + "Close port"});
    link.sendData("x");
}

QTEST_GUILESS_MAIN(TestSerialPortCommunication)
#include "tst_serialportcommunication.moc"
