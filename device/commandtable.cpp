#include "commandtable.h"

#include "devicecommand.h"
#include "wireprotocol.h"

#include <algorithm>
#include <iterator>

namespace CommandTable {

namespace {

namespace Code = WireProtocol::Code;
using SM = StateMachine;

constexpr Verdict end{0, nullptr, nullptr};

const Command commands[] = {
    // clang-format off
    // id
    //   sent: wire code, "->SEND" word, state request, parameter, empties the dump, leaving, resend after a loss, after damage, dialogue
    //   answer: wire code, word, reading, verdict byte, verdicts, any other byte, goes on, stop, reset, then
    {COMMAND_VERSION,
        {Code::version, nullptr, &SM::getVersionRequest, Parameter::Empty, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Single},
        {Code::version, "VERSION", Reading::Version, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Never, Then::VersionAnswered}},
    // The first failure of a PING is final.
    {COMMAND_PING,
        {Code::ping, nullptr, &SM::getPingRequest, Parameter::Empty, false, Leaving::Send, Resend::None, Resend::None, Dialogue::Single},
        {Code::ping, "PING", Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::PingAnswered}},
    {COMMAND_SERIAL_NUMBER,
        {Code::serialNumber, nullptr, &SM::getSerialNumberRequest, Parameter::Empty, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Single},
        {Code::serialNumber, "SERIAL_NUMBER", Reading::SerialNumber, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Never, Then::SerialNumberAnswered}},
    {COMMAND_BOOT_VERSION,
        {Code::bootVersion, nullptr, &SM::getBootVersionRequest, Parameter::Empty, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Single},
        {Code::bootVersion, "BOOT_VERSION", Reading::BootVersion, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Never, Then::BootVersionAnswered}},
    // Sent as the extraction request; answered by each data packet.
    {COMMAND_EXTRACT_VENTILATIONS,
        {Code::extractVentilations, nullptr, &SM::getExtractVentilationsRequest, Parameter::Empty, true, Leaving::StartDownload, Resend::Same, Resend::Same, Dialogue::Download},
        {Code::extractPacket, "EXTRACT_VENTILATIONS", Reading::DataPacket, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::DataPacket}},
    // The device accepted the extraction request.
    {COMMAND_EXTRACT_VENTILATIONS_ACK,
        {noCode, nullptr, nullptr, Parameter::Empty, false, Leaving::Send, Resend::None, Resend::None, Dialogue::Download},
        {Code::extractVentilations, "extract ventilation ACK", Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::ExtractionAccepted}},
    // One extraction request gives at most one dump: an end that no download awaits is not taken.
    {COMMAND_EXTRACT_VENTILATIONS_END,
        {noCode, nullptr, nullptr, Parameter::Empty, false, Leaving::Send, Resend::None, Resend::None, Dialogue::Download},
        {Code::extractEnd, "EXTRACT_VENTILATIONS_END", Reading::DumpEnd, VerdictByte::None, {end, end}, nullptr, nullptr, When::Accepted, When::Accepted, Then::ExtractionEnd}},
    // "acked" first, then "erased".
    {COMMAND_ERASE_DATA,
        {Code::eraseData, nullptr, &SM::getEraseVentilationsRequest, Parameter::Empty, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Download},
        {Code::eraseData, "ERASE_DATA", Reading::Verdict, VerdictByte::FirstPayload,
            {{WireProtocol::answerDone, "erased", "Erased done"}, {WireProtocol::answerAcked, "acked", "Erased acked"}}, nullptr,
            "erased", When::Always, When::Always, Then::EraseAnswered}},
    // The host's verdict on a data packet, sent past the queue; the next packet answers it. A
    // damaged packet is rejected, a lost one or a refusal restarts the extraction.
    {COMMAND_EXTRACT_PACKET_ACK,
        {Code::extractPacket, nullptr, nullptr, Parameter::Empty, false, Leaving::Send, Resend::RestartExtraction, Resend::Reject, Dialogue::Download},
        {noCode, nullptr, Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Never, When::Never, Then::Nothing}},
    {COMMAND_SYNC_TIME,
        {Code::syncTime, nullptr, &SM::syncTime, Parameter::ClockBytes, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Single},
        {Code::syncTime, "SYNC_TIME", Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::ExchangeEnd}},
    {COMMAND_UPDATE_REQUEST,
        {Code::updateRequest, "COMMAND_UPDATE_REQUEST", &SM::getUpdateRequest, Parameter::Empty, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Update},
        {Code::updateRequest, "UPDATE_REQUEST", Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::UpdateRequestAnswered}},
    {COMMAND_UPDATE_HASH,
        {Code::updateHash, "COMMAND_UPDATE_HASH", &SM::getUpdateHashRequest, Parameter::Hash, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Update},
        {Code::updateHash, "UPDATE_HASH", Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::UpdateHashAnswered}},
    // Only "erased" lets the image go.
    {COMMAND_UPDATE_SIGNATURE,
        {Code::updateSignature, "COMMAND_UPDATE_SIGNATURE", &SM::getUpdateSignatureRequest, Parameter::Signature, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Update},
        {Code::updateSignature, "UPDATE_SIGNATURE", Reading::Verdict, VerdictByte::DeviceStatus,
            {{WireProtocol::signatureErased, "erased", nullptr}, {WireProtocol::signatureAcked, "acked", nullptr}}, nullptr,
            "erased", When::Always, When::Always, Then::SignatureAnswered}},
    // Accepted when "validated": anything else leaves the response timer running, and the
    // packet is sent again.
    {COMMAND_UPDATE_FIRMWARE,
        {Code::updateFirmware, "COMMAND_UPDATE_FIRMWARE", &SM::getUpdateFirmwareRequest, Parameter::FirmwarePacket, false, Leaving::Send, Resend::Same, Resend::Same, Dialogue::Update},
        {Code::updateFirmware, "UPDATE_FIRMWARE", Reading::Verdict, VerdictByte::FirstPayload,
            {{WireProtocol::answerDone, "validated", nullptr}, {WireProtocol::answerAcked, "acked", nullptr}}, nullptr,
            "validated", When::Accepted, When::Accepted, Then::FirmwarePacketAnswered}},
    // Accepted when "updated" and an exit answer is awaited.
    {COMMAND_UPDATE_EXIT,
        {Code::updateExit, "COMMAND_UPDATE_EXIT", &SM::getUpdateExitRequest, Parameter::Empty, false, Leaving::AwaitExitAnswer, Resend::Same, Resend::Same, Dialogue::Update},
        {Code::updateExit, "UPDATE_EXIT", Reading::Verdict, VerdictByte::FirstPayload,
            {{WireProtocol::answerDone, "updated", nullptr}, end}, "failed",
            "updated", When::Always, When::Accepted, Then::ExitAnswered}},
    // The answer to diagnostic mode on and off alike.
    {COMMAND_DIAGNOSTIC_ON,
        {Code::diagnostic, "COMMAND_DIAGNOSTIC_ON", &SM::getGetDiagnosticRequest, Parameter::ModeOn, false, Leaving::AwaitModeAnswer, Resend::Same, Resend::Same, Dialogue::Mode},
        {Code::diagnostic, "DIAGNOSTIC", Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::ModeAnswered}},
    {COMMAND_DIAGNOSTIC_OFF,
        {Code::diagnostic, "COMMAND_DIAGNOSTIC_OFF", &SM::getGetDiagnosticRequest, Parameter::ModeOff, false, Leaving::AwaitModeAnswer, Resend::Same, Resend::Same, Dialogue::Mode},
        {noCode, nullptr, Reading::Plain, VerdictByte::None, {end, end}, nullptr, nullptr, When::Always, When::Always, Then::ModeAnswered}},
    // clang-format on
};

template <typename Matches>
const Command *findRow(Matches matches)
{
    const auto row = std::find_if(std::begin(commands), std::end(commands), matches);
    return row == std::end(commands) ? nullptr : row;
}

} // namespace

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
