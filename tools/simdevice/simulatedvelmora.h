#pragma once

#include "extractionsender.h"
#include "faultplan.h"
#include "firmwarereceiver.h"
#include "hostframereader.h"
#include "outbox.h"
#include "portlink.h"
#include "pseudoterminal.h"
#include "ratelimitedline.h"
#include "simulatedfault.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// A Velmora device on a pseudo-terminal, for tests and development. It owns the master side;
// the program's serial port opens portName() (or the fixed link path given to start()).
// It speaks the device side of every dialogue and commits faults on demand. Everything runs in
// the thread that owns it, driven by socket notifiers and timers; nothing blocks.
// A host frame with a bad CRC is dropped without an answer, as a device cannot trust any of it;
// bytes that cannot start a frame are skipped up to the next start byte, and an incomplete frame
// is dropped when no byte follows for frameTimeout() ms.
class SimulatedVelmora : public QObject
{
    Q_OBJECT

public:
    using Fault = SimulatedFault;

    // 115200 baud with 8N1 framing: ten bits per byte.
    static constexpr int lineRate115200 = 11520;

    explicit SimulatedVelmora(QObject *parent = nullptr);
    ~SimulatedVelmora() override;

    // Plugs the device in. With a link path, that path is kept as a symbolic link to the slave.
    bool start(const QString &linkPath = QString());
    // Unplugs the device and removes the link.
    void stop();
    // The master is closed: a host reading the slave sees the end of the line.
    void unplug();
    // A new pseudo-terminal; the link, if any, is pointed at its slave.
    bool plugIn();
    bool isPluggedIn() const { return m_terminal.isOpen(); }
    QString portName() const { return m_terminal.slavePath(); }
    QString linkPath() const { return m_link.path(); }
    QString errorString() const { return m_errorString; }

    // Identity answers.
    void setVersion(const QString &text);
    void setVersionPayload(const QByteArray &payload);
    QByteArray versionPayload() const { return m_versionPayload; }
    // False (and nothing changed) for a text in neither serial-number form.
    bool setSerialNumber(const QString &text);
    void setSerialNumberPayload(const QByteArray &payload);
    QByteArray serialNumberPayload() const { return m_serialNumberPayload; }
    void setBootVersion(const QString &text);

    // Memory and download.
    void setMemory(const QByteArray &memory) { m_memory = memory; }
    QByteArray memory() const { return m_memory; }
    void setPacketSize(int bytes) { m_extraction.setPacketSize(bytes); }
    int packetSize() const { return m_extraction.packetSize(); }
    // The erase answer: "acked" first or not, then "erased" after the given time (0: at once,
    // negative: never), which is when the memory is cleared.
    void setEraseAnswer(bool ackedFirst, int erasedAfterMs);

    // The signature answer: status "acked" first or not, then "erased" after the given time
    // (0: at once, negative: never).
    void setSignatureAnswer(bool ackedFirst, int erasedAfterMs);

    // Line rate in bytes per second for both directions (0: no limit).
    void setLineRate(int bytesPerSecond);
    int lineRate() const { return m_outLine.bytesPerSecond(); }
    // Pause between the pieces of a split answer.
    void setWriteGap(int ms) { m_writeGapMs = ms; }
    void setFrameTimeout(int ms) { m_frameTimeoutMs = ms; }
    int frameTimeout() const { return m_frameTimeoutMs; }

    // Faults (see SimulatedFault for the meaning of count and parameter).
    void injectFault(Fault fault, int count = 1, int parameter = 0);
    // Where SplitWrites cuts an answer: byte offsets from its start; empty means byte by byte.
    void setSplitPoints(const QList<int> &points) { m_splitPoints = points; }
    int pendingFaults(Fault fault) const { return m_faults.remaining(fault); }
    // Sends the answers that HeldAnswers kept back, in their order.
    void releaseHeldAnswers();
    int heldAnswerCount() const { return int(m_answersOnHold.size()); }
    void clearFaults() { m_faults.clear(); }

    // What the device received and keeps.
    QByteArray clockBytes() const { return m_clockBytes; }
    bool diagnosticMode() const { return m_diagnosticMode; }
    void setDiagnosticMode(bool on) { m_diagnosticMode = on; }
    QByteArray receivedHash() const { return m_firmware.hash(); }
    QByteArray receivedSignature() const { return m_firmware.signature(); }
    QByteArray receivedImage() const { return m_firmware.image(); }
    int receivedPacketCount() const { return m_firmware.packetCount(); }

    // Host frames with a good CRC, per wire code and in all; frames with a bad CRC.
    int frameCount(int wireCode) const { return m_frameCounts.value(wireCode); }
    int totalFrameCount() const { return m_totalFrames; }
    int badFrameCount() const { return m_badFrames; }
    void resetCounters();

signals:
    // Host bytes as the device has them, after the line's wire time.
    void bytesReceived(const QByteArray &bytes);
    // A host frame with a good CRC, whole; then its code and the bytes between length and CRC
    // (clock bytes, parameter and status byte as sent).
    void frameReceived(const QByteArray &frame);
    void commandReceived(int wireCode, const QByteArray &payload);
    void badFrameReceived(const QByteArray &frame);
    // Bytes skipped before a start byte, or an incomplete frame dropped after the frame timeout.
    void bytesDiscarded(const QByteArray &bytes);
    // An answer frame as it goes out, after BadCrc, CutShort and DamagedPacket.
    void answerSent(const QByteArray &frame);
    // One write on the master.
    void dataWritten(const QByteArray &bytes);
    void pluggedIn(const QString &portName);
    void unplugged();
    void extractionFinished();
    void memoryErased();
    void updateFinished(bool updated);

private:
    void bytesHeard(const QByteArray &bytes);
    void dropIncompleteFrame();
    void handleFrame(const QByteArray &frame);
    void actOn(unsigned char code, const QByteArray &payload);

    void answer(unsigned char code, const QByteArray &payload = QByteArray(), unsigned char status = 0x00);
    void refuse(unsigned char code);
    // The answer the device gives to a command, without acting on it.
    QByteArray answerFrameTo(unsigned char code) const;
    void send(QByteArray frame, bool isDataPacket = false);
    QList<QByteArray> splitForWriting(const QByteArray &bytes) const;
    bool strikeStrayByte(Fault fault, int &answersToLetPass);

    void setClock(const QByteArray &payload);
    void setDiagnostic(const QByteArray &payload);
    void startExtraction();
    void judgePacket(const QByteArray &payload);
    void sendCurrentPacket();
    void startErase();
    void finishErase();
    void acceptUpdateRequest();
    void acceptHash(const QByteArray &payload);
    void acceptSignature(const QByteArray &payload);
    void signatureErased();
    void acceptFirmwarePacket(const QByteArray &payload);
    void acceptExit();

    PseudoTerminal m_terminal;
    PortLink m_link;
    RateLimitedLine m_inLine;
    RateLimitedLine m_outLine;
    Outbox m_outbox;
    HostFrameReader m_reader;
    FaultPlan m_faults;
    ExtractionSender m_extraction;
    FirmwareReceiver m_firmware;

    QTimer m_frameTimer;
    QTimer m_eraseTimer;
    QTimer m_signatureTimer;
    QTimer m_replugTimer;

    QString m_errorString;
    quint64 m_plugGeneration = 0;

    QByteArray m_versionPayload;
    QByteArray m_serialNumberPayload;
    QByteArray m_bootVersionPayload;
    QByteArray m_memory;
    QByteArray m_clockBytes;
    bool m_diagnosticMode = false;

    bool m_eraseAckedFirst = true;
    int m_erasedAfterMs = 50;
    bool m_signatureAckedFirst = true;
    int m_signatureErasedAfterMs = 50;

    int m_writeGapMs = 2;
    int m_frameTimeoutMs = 500;
    QList<int> m_splitPoints;
    QByteArray m_heldAnswer;
    QList<QByteArray> m_answersOnHold;
    // Answers still to go out before an armed stray byte strikes.
    int m_answersBeforeStrayByteBefore = 0;
    int m_answersBeforeStrayByteAfter = 0;

    QHash<int, int> m_frameCounts;
    int m_totalFrames = 0;
    int m_badFrames = 0;
};
