#pragma once

#include "state_machine.h"

// What the driver knows of each command it sends: one row per command id.
namespace CommandTable {

// Where the bytes after the length field come from.
enum class Parameter {
    Empty,
    ClockBytes,     // the codec adds the seven clock bytes
    Hash,           // the firmware hash
    Signature,      // the firmware signature
    FirmwarePacket, // the next packet of the firmware image
    ModeOn,         // one byte 01
    ModeOff,        // one byte 00
};

// What the supervisor sends again when the command in flight failed.
enum class Resend {
    Same,          // the same command and parameter, without status byte
    None,          // nothing: the first failure is final
    PacketVerdict, // a damaged packet is rejected; a lost one or a refusal restarts the extraction
};

using StateRequest = bool (StateMachine::*)();

struct Command
{
    int id;
    unsigned char wireCode;
    // The request's name in its "->SEND" log line; null: the request writes none.
    const char *logWord;
    // The state the request asks for before it leaves the queue; null: never queued.
    StateRequest stateRequest;
    Parameter parameter;
    Resend resend;
    // Part of a firmware update: its failure is the update's.
    bool update;
};

// The row of a command id; null for ids that produce no frame.
const Command *find(int id);

} // namespace CommandTable
