#include "commandtable.h"

#include "devicecommand.h"
#include "talvik.h"
#include "wireprotocol.h"

#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <iterator>

namespace CommandTable {

namespace {

// Writes a row one named field at a time; what a row does not name keeps its default.
class Row
{
public:
    constexpr explicit Row(int id) { command.id = id; }
    constexpr operator Command() const { return command; }

    // The request.
    constexpr Row &sentAs(unsigned char wireCode)
    {
        command.sending.wireCode = wireCode;
        return *this;
    }
    constexpr Row &logsWhenQueued(const char *word)
    {
        command.sending.logWord = word;
        return *this;
    }
    constexpr Row &asksState(StateRequest request)
    {
        command.sending.stateRequest = request;
        return *this;
    }
    constexpr Row &carries(Parameter parameter)
    {
        command.sending.parameter = parameter;
        return *this;
    }
    constexpr Row &emptiesDump()
    {
        command.sending.emptiesDump = true;
        return *this;
    }
    constexpr Row &onLeaving(Leaving leaving)
    {
        command.sending.leaving = leaving;
        return *this;
    }
    constexpr Row &resendAfterLoss(Resend resend)
    {
        command.sending.afterLoss = resend;
        return *this;
    }
    constexpr Row &resendAfterDamage(Resend resend)
    {
        command.sending.afterDamage = resend;
        return *this;
    }
    constexpr Row &partOf(Dialogue dialogue)
    {
        command.sending.dialogue = dialogue;
        return *this;
    }

    // The device's answer, as the codec reads it.
    constexpr Row &answeredWith(unsigned char wireCode, const char *word)
    {
        command.answer.wireCode = wireCode;
        command.answer.word = word;
        return *this;
    }
    constexpr Row &readAs(Reading reading)
    {
        command.answer.reading = reading;
        return *this;
    }
    constexpr Row &verdictIn(VerdictByte byte)
    {
        command.answer.reading = Reading::Verdict;
        command.answer.verdictByte = byte;
        return *this;
    }
    constexpr Row &verdict(unsigned char value, const char *text)
    {
        Verdict &added = command.answer.verdicts[verdictCount++];
        added.value = value;
        added.text = text;
        return *this;
    }
    // The verdict just named moves the dialogue on.
    constexpr Row &goesOn()
    {
        command.answer.verdicts[verdictCount - 1].goesOn = true;
        return *this;
    }
    // The verdict just named is logged with this line.
    constexpr Row &logs(const char *line)
    {
        command.answer.verdicts[verdictCount - 1].logLine = line;
        return *this;
    }
    constexpr Row &otherwise(const char *text)
    {
        command.answer.otherwise.text = text;
        return *this;
    }

    // The driver's part.
    constexpr Row &stopsTimer(When when)
    {
        command.answer.stop = when;
        return *this;
    }
    constexpr Row &resetsRetries(When when)
    {
        command.answer.reset = when;
        return *this;
    }
    constexpr Row &acceptedWhile(Awaited awaited)
    {
        command.answer.acceptedWhile = awaited;
        return *this;
    }
    constexpr Row &takenWhileDiscovering()
    {
        command.answer.takenWhileDiscovering = true;
        return *this;
    }
    constexpr Row &then(Step step)
    {
        command.answer.step = step;
        return *this;
    }
    constexpr Row &then(StepOnAnswer step)
    {
        command.answer.stepOnAnswer = step;
        return *this;
    }

private:
    Command command;
    int verdictCount = 0;
};

namespace Code = WireProtocol::Code;
using SM = StateMachine;

} // namespace

// A new command goes into these places:
// - devicecommand.h: its id;
// - wireprotocol.h: its code, and the bytes its answer is read by;
// - state_machine.h/.cpp: the state its request asks for, and the moves allowed from it;
// - a row below: how it is sent and how its answer is read and taken;
// - talvik.h/.cpp: the request that queues it, with its Parameter or Leaving case if it has a
//   new one; its answer's step in talvik_dialogues.cpp (talvik_update.cpp for an update step);
// - tools/simdevice: the device's answer (wirecodes.h, simulatedvelmora.cpp), with its tests in
//   tests/simdevice, and the driver's tests in tests/device.
struct Rows
{
    // clang-format off
    static constexpr Command all[] = {
        Row(COMMAND_VERSION)
            .sentAs(Code::version)
            .asksState(&SM::getVersionRequest)
            .answeredWith(Code::version, "VERSION")
            .readAs(Reading::Version)
            .resetsRetries(When::Never)
            .then(&Talvik::handleVersionAnswer),
        // The first failure of a PING is final. Its answer alone ends discovery.
        Row(COMMAND_PING)
            .sentAs(Code::ping)
            .asksState(&SM::getPingRequest)
            .resendAfterLoss(Resend::None)
            .resendAfterDamage(Resend::None)
            .answeredWith(Code::ping, "PING")
            .takenWhileDiscovering()
            .then(&Talvik::handlePingAnswer),
        Row(COMMAND_SERIAL_NUMBER)
            .sentAs(Code::serialNumber)
            .asksState(&SM::getSerialNumberRequest)
            .answeredWith(Code::serialNumber, "SERIAL_NUMBER")
            .readAs(Reading::SerialNumber)
            .resetsRetries(When::Never)
            .then(&Talvik::handleSerialNumberAnswer),
        Row(COMMAND_BOOT_VERSION)
            .sentAs(Code::bootVersion)
            .asksState(&SM::getBootVersionRequest)
            .answeredWith(Code::bootVersion, "BOOT_VERSION")
            .readAs(Reading::BootVersion)
            .resetsRetries(When::Never)
            .then(&Talvik::endExchange),
        // Sent as the extraction request; answered by each data packet.
        Row(COMMAND_EXTRACT_VENTILATIONS)
            .sentAs(Code::extractVentilations)
            .asksState(&SM::getExtractVentilationsRequest)
            .emptiesDump()
            .onLeaving(Leaving::StartDownload)
            .partOf(Dialogue::Download)
            .answeredWith(Code::extractPacket, "EXTRACT_VENTILATIONS")
            .readAs(Reading::DataPacket)
            .then(&Talvik::handleDataPacket),
        // The device accepted the extraction request.
        Row(COMMAND_EXTRACT_VENTILATIONS_ACK)
            .partOf(Dialogue::Download)
            .answeredWith(Code::extractVentilations, "extract ventilation ACK")
            .then(&Talvik::handleExtractionAccepted),
        // One extraction request gives at most one dump: an end that no download awaits is not
        // accepted.
        Row(COMMAND_EXTRACT_VENTILATIONS_END)
            .partOf(Dialogue::Download)
            .answeredWith(Code::extractEnd, "EXTRACT_VENTILATIONS_END")
            .readAs(Reading::DumpEnd)
            .acceptedWhile(&Talvik::isDumpAwaited)
            .stopsTimer(When::Accepted)
            .resetsRetries(When::Accepted)
            .then(&Talvik::handleExtractionEnd),
        // "acked" first, then "erased".
        Row(COMMAND_ERASE_DATA)
            .sentAs(Code::eraseData)
            .asksState(&SM::getEraseVentilationsRequest)
            .partOf(Dialogue::Download)
            .answeredWith(Code::eraseData, "ERASE_DATA")
            .verdictIn(VerdictByte::FirstPayload)
            .verdict(WireProtocol::answerDone, "erased").goesOn().logs("Erased done")
            .verdict(WireProtocol::answerAcked, "acked").logs("Erased acked")
            .then(&Talvik::handleEraseAnswer),
        // The host's verdict on a data packet, sent past the queue; the next packet answers it. A
        // damaged packet is rejected, a lost one or a refusal restarts the extraction.
        Row(COMMAND_EXTRACT_PACKET_ACK)
            .sentAs(Code::extractPacket)
            .resendAfterLoss(Resend::RestartExtraction)
            .resendAfterDamage(Resend::Reject)
            .partOf(Dialogue::Download),
        Row(COMMAND_SYNC_TIME)
            .sentAs(Code::syncTime)
            .asksState(&SM::syncTime)
            .carries(Parameter::ClockBytes)
            .answeredWith(Code::syncTime, "SYNC_TIME")
            .then(&Talvik::endExchange),
        Row(COMMAND_UPDATE_REQUEST)
            .sentAs(Code::updateRequest)
            .logsWhenQueued("COMMAND_UPDATE_REQUEST")
            .asksState(&SM::getUpdateRequest)
            .partOf(Dialogue::Update)
            .answeredWith(Code::updateRequest, "UPDATE_REQUEST")
            .then(&Talvik::updateHash),
        Row(COMMAND_UPDATE_HASH)
            .sentAs(Code::updateHash)
            .logsWhenQueued("COMMAND_UPDATE_HASH")
            .asksState(&SM::getUpdateHashRequest)
            .carries(Parameter::Hash)
            .partOf(Dialogue::Update)
            .answeredWith(Code::updateHash, "UPDATE_HASH")
            .then(&Talvik::updateSignature),
        // Only "erased" lets the image go.
        Row(COMMAND_UPDATE_SIGNATURE)
            .sentAs(Code::updateSignature)
            .logsWhenQueued("COMMAND_UPDATE_SIGNATURE")
            .asksState(&SM::getUpdateSignatureRequest)
            .carries(Parameter::Signature)
            .partOf(Dialogue::Update)
            .answeredWith(Code::updateSignature, "UPDATE_SIGNATURE")
            .verdictIn(VerdictByte::DeviceStatus)
            .verdict(WireProtocol::signatureErased, "erased").goesOn()
            .verdict(WireProtocol::signatureAcked, "acked")
            .then(&Talvik::handleSignatureAnswer),
        // Accepted when "validated": anything else leaves the response timer running, and the
        // packet is sent again.
        Row(COMMAND_UPDATE_FIRMWARE)
            .sentAs(Code::updateFirmware)
            .logsWhenQueued("COMMAND_UPDATE_FIRMWARE")
            .asksState(&SM::getUpdateFirmwareRequest)
            .carries(Parameter::FirmwarePacket)
            .partOf(Dialogue::Update)
            .answeredWith(Code::updateFirmware, "UPDATE_FIRMWARE")
            .verdictIn(VerdictByte::FirstPayload)
            .verdict(WireProtocol::answerDone, "validated").goesOn()
            .verdict(WireProtocol::answerAcked, "acked")
            .stopsTimer(When::Accepted)
            .resetsRetries(When::Accepted)
            .then(&Talvik::handleFirmwarePacketAnswer),
        // Accepted when "updated" and an exit answer is awaited.
        Row(COMMAND_UPDATE_EXIT)
            .sentAs(Code::updateExit)
            .logsWhenQueued("COMMAND_UPDATE_EXIT")
            .asksState(&SM::getUpdateExitRequest)
            .onLeaving(Leaving::AwaitExitAnswer)
            .partOf(Dialogue::Update)
            .answeredWith(Code::updateExit, "UPDATE_EXIT")
            .verdictIn(VerdictByte::FirstPayload)
            .verdict(WireProtocol::answerDone, "updated").goesOn()
            .otherwise("failed")
            .acceptedWhile(&Talvik::isExitAnswerAwaited)
            .resetsRetries(When::Accepted)
            .then(&Talvik::handleExitAnswer),
        // The answer to diagnostic mode on and off alike.
        Row(COMMAND_DIAGNOSTIC_ON)
            .sentAs(Code::diagnostic)
            .logsWhenQueued("COMMAND_DIAGNOSTIC_ON")
            .asksState(&SM::getGetDiagnosticRequest)
            .carries(Parameter::ModeOn)
            .onLeaving(Leaving::AwaitModeAnswer)
            .partOf(Dialogue::Mode)
            .answeredWith(Code::diagnostic, "DIAGNOSTIC")
            .then(&Talvik::handleModeAnswer),
        // Its answer is read as COMMAND_DIAGNOSTIC_ON's.
        Row(COMMAND_DIAGNOSTIC_OFF)
            .sentAs(Code::diagnostic)
            .logsWhenQueued("COMMAND_DIAGNOSTIC_OFF")
            .asksState(&SM::getGetDiagnosticRequest)
            .carries(Parameter::ModeOff)
            .onLeaving(Leaving::AwaitModeAnswer)
            .partOf(Dialogue::Mode),
    };
    // clang-format on
};

namespace {

template <typename Matches>
const Command *findRow(Matches matches)
{
    const auto row = std::find_if(std::begin(Rows::all), std::end(Rows::all), matches);
    return row == std::end(Rows::all) ? nullptr : row;
}

} // namespace

const Verdict *Answer::verdictOf(const QString &text) const
{
    for (const Verdict &verdict : verdicts) {
        if (verdict.text && text == QLatin1String(verdict.text))
            return &verdict;
    }
    if (otherwise.text && text == QLatin1String(otherwise.text))
        return &otherwise;
    return nullptr;
}

bool Command::answerHasText() const
{
    switch (answer.reading) {
    case Reading::Verdict:
    case Reading::Version:
    case Reading::BootVersion:
    case Reading::SerialNumber:
        return true;
    case Reading::Plain:
    case Reading::DataPacket:
    case Reading::DumpEnd:
        break;
    }
    return false;
}

const Command *find(int id)
{
    return findRow([id](const Command &command) { return command.id == id; });
}

const Command *findAnswer(unsigned char wireCode)
{
    return findRow([wireCode](const Command &command) { return command.answer.wireCode == wireCode; });
}

} // namespace CommandTable
