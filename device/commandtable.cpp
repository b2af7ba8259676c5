#include "commandtable.h"

#include "devicecommand.h"

#include <algorithm>
#include <iterator>

namespace CommandTable {

namespace {

using SM = StateMachine;

const Command commands[] = {
    // clang-format off
    // id                            wire  log word                        state request                        parameter                  resend                 update
    {COMMAND_VERSION,                0x70, nullptr,                        &SM::getVersionRequest,              Parameter::Empty,          Resend::Same,          false},
    {COMMAND_PING,                   0x80, nullptr,                        &SM::getPingRequest,                 Parameter::Empty,          Resend::None,          false},
    {COMMAND_SERIAL_NUMBER,          0x75, nullptr,                        &SM::getSerialNumberRequest,         Parameter::Empty,          Resend::Same,          false},
    {COMMAND_BOOT_VERSION,           0x71, nullptr,                        &SM::getBootVersionRequest,          Parameter::Empty,          Resend::Same,          false},
    {COMMAND_EXTRACT_VENTILATIONS,   0xA0, nullptr,                        &SM::getExtractVentilationsRequest,  Parameter::Empty,          Resend::Same,          false},
    {COMMAND_ERASE_DATA,             0xD0, nullptr,                        &SM::getEraseVentilationsRequest,    Parameter::Empty,          Resend::Same,          false},
    {COMMAND_EXTRACT_PACKET_ACK,     0xA5, nullptr,                        nullptr,                             Parameter::Empty,          Resend::PacketVerdict, false},
    {COMMAND_SYNC_TIME,              0x85, nullptr,                        &SM::syncTime,                       Parameter::ClockBytes,     Resend::Same,          false},
    {COMMAND_UPDATE_REQUEST,         0x10, "COMMAND_UPDATE_REQUEST",       &SM::getUpdateRequest,               Parameter::Empty,          Resend::Same,          true},
    {COMMAND_UPDATE_HASH,            0x20, "COMMAND_UPDATE_HASH",          &SM::getUpdateHashRequest,           Parameter::Hash,           Resend::Same,          true},
    {COMMAND_UPDATE_SIGNATURE,       0x15, "COMMAND_UPDATE_SIGNATURE",     &SM::getUpdateSignatureRequest,      Parameter::Signature,      Resend::Same,          true},
    {COMMAND_UPDATE_FIRMWARE,        0x40, "COMMAND_UPDATE_FIRMWARE",      &SM::getUpdateFirmwareRequest,       Parameter::FirmwarePacket, Resend::Same,          true},
    {COMMAND_UPDATE_EXIT,            0x45, "COMMAND_UPDATE_EXIT",          &SM::getUpdateExitRequest,           Parameter::Empty,          Resend::Same,          true},
    {COMMAND_DIAGNOSTIC_ON,          0xE5, "COMMAND_DIAGNOSTIC_ON",        &SM::getGetDiagnosticRequest,        Parameter::ModeOn,         Resend::Same,          false},
    {COMMAND_DIAGNOSTIC_OFF,         0xE5, "COMMAND_DIAGNOSTIC_OFF",       &SM::getGetDiagnosticRequest,        Parameter::ModeOff,        Resend::Same,          false},
    // clang-format on
};

} // namespace

const Command *find(int id)
{
    const auto row = std::find_if(std::begin(commands), std::end(commands),
                                  [id](const Command &command) { return command.id == id; });
    return row == std::end(commands) ? nullptr : row;
}

} // namespace CommandTable
