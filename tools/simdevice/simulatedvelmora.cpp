/*
 * Simulates the device on a pseudo-terminal. Host bytes go from PseudoTerminal through the inbound
 * RateLimitedLine to bytesHeard and the frame reader, then to handleFrame and actOn. Answers pass
 * through send, where armed faults alter, hold, merge, split or delay them. They then go to the
 * Outbox for pauses, the outbound line for pacing, and back to the terminal. m_plugGeneration
 * grows on every unplug, so loops and slots can tell when a handler has unplugged the device under
 * them. Extraction, erase and firmware dialogues keep their state in m_extraction, the erase and
 * signature timers, and m_firmware.
 */
#include "simulatedvelmora.h"

#include "deviceframe.h"
#include "identitypayloads.h"
#include "wirecodes.h"

#include <algorithm>
#include <utility>

using namespace VelmoraWire;

namespace {
// The junk byte the stray-byte faults write on its own.
const QByteArray strayByte(1, '\0');
// How far a stray byte is from its answer: far enough to be read on its own.
constexpr int strayByteGapMs = 50;
} // namespace

SimulatedVelmora::SimulatedVelmora(QObject *parent)
    : QObject(parent), m_versionPayload(IdentityPayloads::versionText(QStringLiteral("2.1.0"))),
      m_serialNumberPayload(IdentityPayloads::serialNumber(QStringLiteral("00012345"))),
      m_bootVersionPayload(QByteArrayLiteral("1.0.3"))
{
    // All four timers fire once per start and use precise timing.
    for (QTimer *timer : {&m_frameTimer, &m_eraseTimer, &m_signatureTimer, &m_replugTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_terminal, &PseudoTerminal::dataRead, &m_inLine, &RateLimitedLine::send);
    connect(&m_terminal, &PseudoTerminal::dataWritten, this, &SimulatedVelmora::dataWritten);
    // Host bytes reach the parser only after the inbound line releases them, so the host side is
    // paced too.
    connect(&m_inLine, &RateLimitedLine::delivered, this, &SimulatedVelmora::bytesHeard);
    connect(&m_outbox, &Outbox::released, &m_outLine, &RateLimitedLine::send);
    connect(&m_outLine, &RateLimitedLine::delivered, &m_terminal, &PseudoTerminal::write);
    connect(&m_frameTimer, &QTimer::timeout, this, &SimulatedVelmora::dropIncompleteFrame);
    connect(&m_eraseTimer, &QTimer::timeout, this, &SimulatedVelmora::finishErase);
    connect(&m_signatureTimer, &QTimer::timeout, this, &SimulatedVelmora::signatureErased);
    connect(&m_replugTimer, &QTimer::timeout, this, &SimulatedVelmora::plugIn);
}

SimulatedVelmora::~SimulatedVelmora()
{
    stop();
}

bool SimulatedVelmora::start(const QString &linkPath)
{
    // The link path set here is reused for every later replug.
    m_link.setPath(linkPath);
    return plugIn();
}

void SimulatedVelmora::stop()
{
    // The replug timer is stopped first, so a pending replug cannot bring the device back. The
    // link is removed even when the device was already unplugged.
    m_replugTimer.stop();
    unplug();
    m_link.remove();
}

bool SimulatedVelmora::plugIn()
{
    // Cancels a pending replug whether or not the device is already in.
    m_replugTimer.stop();
    if (isPluggedIn())
        return true;
    if (!m_terminal.open()) {
        m_errorString = m_terminal.errorString();
        return false;
    }
    QString error;
    if (!m_link.pointAt(m_terminal.slavePath(), &error)) {
        m_errorString = error;
        // A link failure closes the fresh terminal, so the device stays unplugged.
        m_terminal.close();
        return false;
    }
    m_errorString.clear();
    emit pluggedIn(portName());
    // The stale answer goes out right after pluggedIn, ahead of anything the host sends.
    if (m_faults.strike(Fault::StaleAnswer))
        send(answerFrameTo(static_cast<unsigned char>(m_faults.parameter(Fault::StaleAnswer))));
    return true;
}

void SimulatedVelmora::unplug()
{
    if (!isPluggedIn())
        return;
    // Bumped before anything else, so callers up the stack that saved the old value stop working
    // on this plug-in.
    ++m_plugGeneration;
    m_terminal.close();
    m_link.remove();
    m_inLine.clear();
    m_outLine.clear();
    m_outbox.clear();
    m_reader.clear();
    // Merged and held answers are dropped; releaseHeldAnswers after an unplug posts nothing.
    m_heldAnswer.clear();
    m_answersOnHold.clear();
    m_frameTimer.stop();
    m_eraseTimer.stop();
    m_signatureTimer.stop();
    m_extraction.stop();
    m_firmware.abort();
    emit unplugged();
}

void SimulatedVelmora::setVersion(const QString &text)
{
    m_versionPayload = IdentityPayloads::versionText(text);
}

void SimulatedVelmora::setVersionPayload(const QByteArray &payload)
{
    m_versionPayload = payload;
}

bool SimulatedVelmora::setSerialNumber(const QString &text)
{
    const QByteArray payload = IdentityPayloads::serialNumber(text);
    if (payload.isEmpty())
        return false;
    m_serialNumberPayload = payload;
    return true;
}

void SimulatedVelmora::setSerialNumberPayload(const QByteArray &payload)
{
    m_serialNumberPayload = payload;
}

void SimulatedVelmora::setBootVersion(const QString &text)
{
    m_bootVersionPayload = text.toUtf8();
}

void SimulatedVelmora::setEraseAnswer(bool ackedFirst, int erasedAfterMs)
{
    m_eraseAckedFirst = ackedFirst;
    m_erasedAfterMs = erasedAfterMs;
}

void SimulatedVelmora::setSignatureAnswer(bool ackedFirst, int erasedAfterMs)
{
    m_signatureAckedFirst = ackedFirst;
    m_signatureErasedAfterMs = erasedAfterMs;
}

void SimulatedVelmora::setLineRate(int bytesPerSecond)
{
    m_inLine.setBytesPerSecond(bytesPerSecond);
    m_outLine.setBytesPerSecond(bytesPerSecond);
}

void SimulatedVelmora::injectFault(Fault fault, int count, int parameter)
{
    m_faults.arm(fault, count, parameter);
    // For the stray-byte faults, the parameter counts answers to let pass first. With 2, the first
    // two answers go out plain and the third gets the byte.
    if (fault == Fault::StrayByteBefore)
        m_answersBeforeStrayByteBefore = parameter;
    else if (fault == Fault::StrayByteAfter)
        m_answersBeforeStrayByteAfter = parameter;
}

void SimulatedVelmora::resetCounters()
{
    // Only the counters are reset; armed faults stay.
    m_frameCounts.clear();
    m_totalFrames = 0;
    m_badFrames = 0;
}

// ---- receiving

void SimulatedVelmora::bytesHeard(const QByteArray &bytes)
{
    const quint64 generation = m_plugGeneration;
    emit bytesReceived(bytes);
    // A slot of bytesReceived may have unplugged the device, and the bytes are then dropped.
    if (generation != m_plugGeneration)
        return;
    m_reader.append(bytes);
    // Stops when only an incomplete frame is left or a handler unplugged the device.
    while (generation == m_plugGeneration) {
        const std::optional<HostFrameReader::Item> item = m_reader.takeNext();
        if (!item)
            break;
        switch (item->kind) {
        case HostFrameReader::Kind::Frame:
            handleFrame(item->bytes);
            break;
        case HostFrameReader::Kind::BadCrc:
            ++m_badFrames;
            emit badFrameReceived(item->bytes);
            break;
        case HostFrameReader::Kind::Garbage:
            emit bytesDiscarded(item->bytes);
            break;
        }
    }
    // Restarted after every delivery that leaves bytes behind. An incomplete frame is dropped once
    // no bytes have arrived for m_frameTimeoutMs.
    if (generation != m_plugGeneration || m_reader.isEmpty())
        m_frameTimer.stop();
    else
        m_frameTimer.start(m_frameTimeoutMs);
}

void SimulatedVelmora::dropIncompleteFrame()
{
    const QByteArray dropped = m_reader.takeAll();
    if (!dropped.isEmpty())
        emit bytesDiscarded(dropped);
}

void SimulatedVelmora::handleFrame(const QByteArray &frame)
{
    const quint64 generation = m_plugGeneration;
    const unsigned char code = HostFrameReader::code(frame);
    const QByteArray payload = HostFrameReader::body(frame);
    // Counted before any fault, so frames met by NoAnswer or Unplug still count.
    ++m_frameCounts[code];
    ++m_totalFrames;
    emit frameReceived(frame);
    emit commandReceived(code, payload);
    if (generation != m_plugGeneration)
        return;

    // Faults are tried in a fixed order. An Unplug strike leaves NoAnswer, UnaskedAnswer and
    // Refusal unspent for that frame.
    if (m_faults.strike(Fault::Unplug)) {
        const int backAfterMs = m_faults.parameter(Fault::Unplug);
        unplug();
        // A parameter of 0 or less leaves the device out until plugIn or start is called.
        if (backAfterMs > 0)
            m_replugTimer.start(backAfterMs);
        return;
    }
    if (m_faults.strike(Fault::NoAnswer))
        return;
    // An unasked answer still goes out before a refusal of the same frame.
    if (m_faults.strike(Fault::UnaskedAnswer))
        send(answerFrameTo(static_cast<unsigned char>(m_faults.parameter(Fault::UnaskedAnswer))));
    if (m_faults.strike(Fault::Refusal)) {
        refuse(code);
        return;
    }
    actOn(code, payload);
}

void SimulatedVelmora::actOn(unsigned char code, const QByteArray &payload)
{
    switch (code) {
    case Ping:
        answer(Ping);
        return;
    case Version:
        answer(Version, m_versionPayload);
        return;
    case BootVersion:
        answer(BootVersion, m_bootVersionPayload);
        return;
    case SerialNumber:
        answer(SerialNumber, m_serialNumberPayload);
        return;
    case SyncTime:
        setClock(payload);
        return;
    case Diagnostic:
        setDiagnostic(payload);
        return;
    case ExtractVentilations:
        startExtraction();
        return;
    case ExtractPacket:
        judgePacket(payload);
        return;
    case EraseData:
        startErase();
        return;
    case UpdateRequest:
        acceptUpdateRequest();
        return;
    case UpdateHash:
        acceptHash(payload);
        return;
    case UpdateSignature:
        acceptSignature(payload);
        return;
    case UpdateFirmware:
        acceptFirmwarePacket(payload);
        return;
    case UpdateExit:
        acceptExit();
        return;
    default:
        // Codes the device does not know get a refusal.
        refuse(code);
        return;
    }
}

// ---- answering

void SimulatedVelmora::answer(unsigned char code, const QByteArray &payload, unsigned char status)
{
    send(buildDeviceFrame(code, payload, status));
}

void SimulatedVelmora::refuse(unsigned char code)
{
    answer(code, QByteArray(1, char(Refusal)));
}

// Canned answers for the stale and unasked faults; building them changes no state. Erase and
// update codes answer "done".
QByteArray SimulatedVelmora::answerFrameTo(unsigned char code) const
{
    switch (code) {
    case Version:
        return buildDeviceFrame(Version, m_versionPayload);
    case BootVersion:
        return buildDeviceFrame(BootVersion, m_bootVersionPayload);
    case SerialNumber:
        return buildDeviceFrame(SerialNumber, m_serialNumberPayload);
    case EraseData:
    case UpdateFirmware:
    case UpdateExit:
        return buildDeviceFrame(code, QByteArray(1, char(Done)));
    default:
        return buildDeviceFrame(code);
    }
}

void SimulatedVelmora::releaseHeldAnswers()
{
    // The list is emptied before posting, so answers held while posting go into a fresh list
    // instead of being lost or looped.
    const QList<QByteArray> held = std::exchange(m_answersOnHold, {});
    for (const QByteArray &frame : held)
        m_outbox.post(frame, 0);
}

void SimulatedVelmora::send(QByteArray frame, bool isDataPacket)
{
    // While unplugged, answers are dropped and no fault is spent.
    if (!isPluggedIn())
        return;
    if (isDataPacket && m_faults.strike(Fault::DamagedPacket))
        frame = withBadCrc(frame);
    if (m_faults.strike(Fault::BadCrc))
        frame = withBadCrc(frame);
    // A negative parameter cuts the frame to nothing.
    if (m_faults.strike(Fault::CutShort))
        frame = frame.left(std::max(0, m_faults.parameter(Fault::CutShort)));
    // Emitted with the altered bytes, before merging or holding, so the log shows the answer as it
    // will leave.
    emit answerSent(frame);

    if (m_faults.strike(Fault::MergedAnswers)) {
        // Prefixed to the next answer that reaches the outbox.
        m_heldAnswer += frame;
        return;
    }
    if (m_faults.strike(Fault::HeldAnswers)) {
        m_answersOnHold.append(frame);
        return;
    }
    QByteArray bytes = m_heldAnswer + frame;
    m_heldAnswer.clear();
    // The delay applies to the first piece posted, or to the stray byte when one goes before.
    // Outbox counts each pause from the previous release.
    int pauseMs = m_faults.strike(Fault::Delay) ? m_faults.parameter(Fault::Delay) : 0;
    if (strikeStrayByte(Fault::StrayByteBefore, m_answersBeforeStrayByteBefore)) {
        m_outbox.post(strayByte, pauseMs);
        // Example: with a Delay of 30, the stray byte leaves after 30 ms and the answer 50 ms
        // after it.
        pauseMs = strayByteGapMs;
    }
    const QList<QByteArray> pieces =
        m_faults.strike(Fault::SplitWrites) ? splitForWriting(bytes) : QList<QByteArray>{bytes};
    for (qsizetype i = 0; i < pieces.size(); ++i)
        m_outbox.post(pieces.at(i), i == 0 ? pauseMs : m_writeGapMs);
    if (strikeStrayByte(Fault::StrayByteAfter, m_answersBeforeStrayByteAfter))
        m_outbox.post(strayByte, strayByteGapMs);
}

bool SimulatedVelmora::strikeStrayByte(Fault fault, int &answersToLetPass)
{
    // The countdown is spent only while the fault is still armed.
    if (m_faults.remaining(fault) <= 0)
        return false;
    if (answersToLetPass > 0) {
        --answersToLetPass;
        return false;
    }
    return m_faults.strike(fault);
}

QList<QByteArray> SimulatedVelmora::splitForWriting(const QByteArray &bytes) const
{
    QList<QByteArray> pieces;
    if (m_splitPoints.isEmpty()) {
        // Without split points, each byte is its own piece; empty bytes give no pieces.
        for (const char byte : bytes)
            pieces.append(QByteArray(1, byte));
        return pieces;
    }
    QList<int> points = m_splitPoints;
    std::sort(points.begin(), points.end());
    int from = 0;
    for (const int point : std::as_const(points)) {
        // Example: ten bytes with points {7, 3, 3, 12} are sorted to 3, 3, 7, 12. The duplicate 3
        // and the 12 are skipped, giving pieces of 3, 4 and 3 bytes.
        if (point <= from || point >= bytes.size())
            continue;
        pieces.append(bytes.mid(from, point - from));
        from = point;
    }
    pieces.append(bytes.mid(from));
    return pieces;
}

// ---- dialogues

void SimulatedVelmora::setClock(const QByteArray &payload)
{
    if (payload.size() < ClockByteCount) {
        refuse(SyncTime);
        return;
    }
    // Extra bytes beyond ClockByteCount are accepted and ignored.
    m_clockBytes = payload.left(ClockByteCount);
    answer(SyncTime);
}

void SimulatedVelmora::setDiagnostic(const QByteArray &payload)
{
    // Only the single bytes 0 and 1 are accepted.
    if (payload.size() != 1 || static_cast<unsigned char>(payload.at(0)) > 1) {
        refuse(Diagnostic);
        return;
    }
    m_diagnosticMode = payload.at(0) == 1;
    answer(Diagnostic);
}

void SimulatedVelmora::startExtraction()
{
    m_extraction.start(m_memory);
    // The first packet follows the answer at once, without waiting for the host.
    answer(ExtractVentilations);
    sendCurrentPacket();
}

void SimulatedVelmora::judgePacket(const QByteArray &payload)
{
    // A verdict with no download running, or with an unknown status byte, goes unanswered.
    if (!m_extraction.isRunning() || payload.size() != 1)
        return;
    const unsigned char verdict = static_cast<unsigned char>(payload.at(0));
    // AckOk moves to the next packet, while AckNok resends the same one.
    if (verdict == AckOk) {
        m_extraction.acceptCurrent();
        sendCurrentPacket();
    } else if (verdict == AckNok) {
        sendCurrentPacket();
    }
}

void SimulatedVelmora::sendCurrentPacket()
{
    if (!m_extraction.isThrough()) {
        // Marked as a data packet, so DamagedPacket can strike it.
        send(buildDeviceFrame(ExtractPacket, m_extraction.currentPacket()), true);
        return;
    }
    // Once all packets are accepted, the download ends with ExtractEnd.
    m_extraction.stop();
    answer(ExtractEnd);
    emit extractionFinished();
}

void SimulatedVelmora::startErase()
{
    // A new request restarts the delay, so a second request postpones "erased".
    m_eraseTimer.stop();
    if (m_eraseAckedFirst)
        answer(EraseData, QByteArray(1, char(Acked)));
    // A delay of 0 finishes at once. A negative delay never sends "erased" and keeps the memory.
    if (m_erasedAfterMs == 0)
        finishErase();
    else if (m_erasedAfterMs > 0)
        m_eraseTimer.start(m_erasedAfterMs);
}

void SimulatedVelmora::finishErase()
{
    // Memory is cleared only when "erased" is sent, not at the request.
    m_memory.clear();
    answer(EraseData, QByteArray(1, char(Done)));
    emit memoryErased();
}

void SimulatedVelmora::acceptUpdateRequest()
{
    // A new update request cancels a pending "erased" for an earlier signature.
    m_signatureTimer.stop();
    m_firmware.request();
    answer(UpdateRequest);
}

void SimulatedVelmora::acceptHash(const QByteArray &payload)
{
    if (m_firmware.takeHash(payload))
        answer(UpdateHash);
    else
        refuse(UpdateHash);
}

void SimulatedVelmora::acceptSignature(const QByteArray &payload)
{
    m_signatureTimer.stop();
    if (!m_firmware.takeSignature(payload)) {
        refuse(UpdateSignature);
        return;
    }
    if (m_signatureAckedFirst)
        answer(UpdateSignature, QByteArray(), SignatureAcked);
    // Uses the same delay scheme as erasing.
    if (m_signatureErasedAfterMs == 0)
        signatureErased();
    else if (m_signatureErasedAfterMs > 0)
        m_signatureTimer.start(m_signatureErasedAfterMs);
}

void SimulatedVelmora::signatureErased()
{
    m_firmware.markErased();
    answer(UpdateSignature, QByteArray(), SignatureErased);
}

void SimulatedVelmora::acceptFirmwarePacket(const QByteArray &payload)
{
    // Image packets are taken only in the ReadyForImage stage; otherwise they are refused.
    if (m_firmware.stage() != FirmwareReceiver::Stage::ReadyForImage) {
        refuse(UpdateFirmware);
        return;
    }
    if (m_faults.strike(Fault::PacketNotValidated)) {
        const int answerByte = m_faults.parameter(Fault::PacketNotValidated);
        // A parameter of 0 answers "acked"; in either case, the payload is not kept.
        answer(UpdateFirmware, QByteArray(1, char(answerByte == 0 ? Acked : answerByte)));
        return;
    }
    m_firmware.takePacket(payload);
    answer(UpdateFirmware, QByteArray(1, char(Done)));
}

void SimulatedVelmora::acceptExit()
{
    if (!m_firmware.canExit()) {
        refuse(UpdateExit);
        return;
    }
    const bool forcedFailure = m_faults.strike(Fault::ExitFailed);
    // finish runs even when the failure is forced, because the fault was struck first.
    const bool updated = m_firmware.finish() && !forcedFailure;
    answer(UpdateExit, QByteArray(1, char(updated ? Done : UpdateFailed)));
    emit updateFinished(updated);
}
