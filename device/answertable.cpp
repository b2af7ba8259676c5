#include "answertable.h"

#include "devicecommand.h"

#include <algorithm>
#include <iterator>

namespace AnswerTable {

namespace {

constexpr Verdict end{0, nullptr, nullptr};

const Answer answers[] = {
    // clang-format off
    {0x10, "UPDATE_REQUEST",           COMMAND_UPDATE_REQUEST,           Reading::Plain,        VerdictByte::None,         {end, end}, nullptr},
    {0x15, "UPDATE_SIGNATURE",         COMMAND_UPDATE_SIGNATURE,         Reading::Verdict,      VerdictByte::DeviceStatus,
        {{0x25, "erased", nullptr}, {0x15, "acked", nullptr}}, nullptr},
    {0x20, "UPDATE_HASH",              COMMAND_UPDATE_HASH,              Reading::Plain,        VerdictByte::None,         {end, end}, nullptr},
    {0x40, "UPDATE_FIRMWARE",          COMMAND_UPDATE_FIRMWARE,          Reading::Verdict,      VerdictByte::FirstPayload,
        {{0xA5, "validated", nullptr}, {0xDC, "acked", nullptr}}, nullptr},
    {0x45, "UPDATE_EXIT",              COMMAND_UPDATE_EXIT,              Reading::Verdict,      VerdictByte::FirstPayload,
        {{0xA5, "updated", nullptr}, end}, "failed"},
    {0x70, "VERSION",                  COMMAND_VERSION,                  Reading::Version,      VerdictByte::None,         {end, end}, nullptr},
    {0x71, "BOOT_VERSION",             COMMAND_BOOT_VERSION,             Reading::BootVersion,  VerdictByte::None,         {end, end}, nullptr},
    {0x75, "SERIAL_NUMBER",            COMMAND_SERIAL_NUMBER,            Reading::SerialNumber, VerdictByte::None,         {end, end}, nullptr},
    {0x80, "PING",                     COMMAND_PING,                     Reading::Plain,        VerdictByte::None,         {end, end}, nullptr},
    {0x85, "SYNC_TIME",                COMMAND_SYNC_TIME,                Reading::Plain,        VerdictByte::None,         {end, end}, nullptr},
    {0xA0, "extract ventilation ACK",  COMMAND_EXTRACT_VENTILATIONS_ACK, Reading::Plain,        VerdictByte::None,         {end, end}, nullptr},
    {0xA5, "EXTRACT_VENTILATIONS",     COMMAND_EXTRACT_VENTILATIONS,     Reading::DataPacket,   VerdictByte::None,         {end, end}, nullptr},
    {0xB0, "EXTRACT_VENTILATIONS_END", COMMAND_EXTRACT_VENTILATIONS_END, Reading::DumpEnd,      VerdictByte::None,         {end, end}, nullptr},
    {0xD0, "ERASE_DATA",               COMMAND_ERASE_DATA,               Reading::Verdict,      VerdictByte::FirstPayload,
        {{0xA5, "erased", "Erased done"}, {0xDC, "acked", "Erased acked"}}, nullptr},
    // The answer to diagnostic mode on and off alike.
    {0xE5, "DIAGNOSTIC",               COMMAND_DIAGNOSTIC_ON,            Reading::Plain,        VerdictByte::None,         {end, end}, nullptr},
    // clang-format on
};

} // namespace

const Answer *find(unsigned char wireCode)
{
    const auto row = std::find_if(std::begin(answers), std::end(answers),
                                  [wireCode](const Answer &answer) { return answer.wireCode == wireCode; });
    return row == std::end(answers) ? nullptr : row;
}

} // namespace AnswerTable
