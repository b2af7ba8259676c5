#pragma once

#include "state_machine.h"

// Everything the driver knows of a command, in one row per command id: the frame it sends, how
// it waits in the queue and is sent again, how the codec reads the device's answer and how the
// driver takes that answer.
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
    None,              // nothing: the first failure is final
    Same,              // the same command and parameter, without status byte
    Reject,            // the same command with the status byte ACK_NOK
    RestartExtraction, // the extraction request, which empties the dump
};

// The dialogue a command belongs to; its failure ends that dialogue.
enum class Dialogue {
    Single,   // one question, one answer
    Download, // the extraction request, the verdicts on its packets and the erase
    Update,   // a firmware update step: its failure is the update's
    Mode,     // a device-mode change, reported on the device's answer
};

// What the driver does as the request leaves its queue, besides sending it.
enum class Leaving {
    Send,            // nothing more
    StartDownload,   // the extraction timer starts
    AwaitExitAnswer, // the update's exit answer is awaited
    AwaitModeAnswer, // the device's answer to the mode request is awaited
};

// How the codec turns a received frame into a decoded answer.
enum class Reading {
    Plain,        // no text
    Verdict,      // a text chosen by one byte
    Version,      // the version text
    BootVersion,  // the boot version text, logged
    SerialNumber, // the serial number text
    DataPacket,   // the payload joins the dump
    DumpEnd,      // the dump is handed out
};

// Where a verdict's byte is read.
enum class VerdictByte {
    None,
    DeviceStatus, // offset 2 of the frame
    FirstPayload, // the payload's first byte, 00 when it is empty
};

struct Verdict
{
    unsigned char value;
    const char *text;
    const char *logLine; // written after the word; null: none
};

// When the driver tells the supervisor of an answer: stop (the response timer stops), reset
// (the retry budget is full again).
enum class When {
    Never,
    Always,
    Accepted, // when the driver accepts the answer: it is the one that moves the dialogue on
};

// The driver's own step on an answer.
enum class Then {
    Nothing,
    PingAnswered,
    DataPacket,
    ExtractionAccepted,
    ExtractionEnd,
    ExchangeEnd, // back to Idle
    ModeAnswered,
    UpdateRequestAnswered,
    UpdateHashAnswered,
    VersionAnswered,
    SerialNumberAnswered,
    BootVersionAnswered,
    EraseAnswered,
    SignatureAnswered,
    FirmwarePacketAnswered,
    ExitAnswered,
};

using StateRequest = bool (StateMachine::*)();

constexpr int noCode = -1;

struct Sending
{
    int wireCode; // noCode: never sent
    // The request's name in its "->SEND" log line; null: the request writes none.
    const char *logWord;
    // The state the request asks for before it leaves the queue; null: never queued.
    StateRequest stateRequest;
    Parameter parameter;
    bool emptiesDump; // building the frame empties the dump
    Leaving leaving;
    Resend afterLoss;   // after no answer or a refusal
    Resend afterDamage; // after a bad CRC or a corrupted buffer
    Dialogue dialogue;
};

struct Answer
{
    int wireCode;     // noCode: the codec never gives this id
    const char *word; // logged after "decodeCommand "
    Reading reading;
    VerdictByte verdictByte;
    Verdict verdicts[2]; // a null text ends the list
    // The text for any other byte; null: an unknown answer, logged and not emitted.
    const char *otherwise;
    // The text that moves the dialogue on; null: any answer does.
    const char *goesOn;
    When stop;
    When reset;
    Then then;
};

struct Command
{
    int id;
    Sending sending;
    Answer answer;

    bool isSent() const { return sending.wireCode != noCode; }
    // The decoded answer carries a text.
    bool answerHasText() const;
};

// The row of a command id; null for ids that are neither sent nor answered.
const Command *find(int id);
// The row whose answer the device sends with this wire code; null for an unknown code.
const Command *findAnswer(unsigned char wireCode);

} // namespace CommandTable
