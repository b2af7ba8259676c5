#pragma once

#include "state_machine.h"

class QByteArray;
class QString;
class Talvik;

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
    ModeOn,         // the diagnostic mode byte "on"
    ModeOff,        // the diagnostic mode byte "off"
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

// One answer text of a verdict answer, chosen by a byte value.
struct Verdict
{
    unsigned char value = 0;
    const char *text = nullptr;    // null: no verdict
    const char *logLine = nullptr; // written after the word; null: none
    bool goesOn = false;           // this verdict moves the dialogue on
};

// When the driver tells the supervisor of an answer: stop (the response timer stops), reset
// (the retry budget is full again).
enum class When {
    Never,
    Always,
    Accepted, // when the driver accepts the answer: it is the one that moves the dialogue on
};

// A decoded answer as the driver's step receives it.
struct TakenAnswer
{
    bool accepted;          // its verdict goes on and the driver awaits it
    const QString &text;    // empty for an answer without text
    const QByteArray *dump; // the dump at its end; null otherwise
};

using StateRequest = bool (StateMachine::*)();
using Step = void (Talvik::*)();
using StepOnAnswer = void (Talvik::*)(const TakenAnswer &);
using Awaited = bool (Talvik::*)() const;

constexpr int noCode = -1;

struct Sending
{
    int wireCode = noCode; // noCode: never sent
    // The request's name in its "->SEND" log line; null: the request writes none.
    const char *logWord = nullptr;
    // The state the request asks for before it leaves the queue; null: never queued.
    StateRequest stateRequest = nullptr;
    Parameter parameter = Parameter::Empty;
    bool emptiesDump = false; // building the frame empties the dump
    Leaving leaving = Leaving::Send;
    Resend afterLoss = Resend::Same;   // after no answer or a refusal
    Resend afterDamage = Resend::Same; // after a bad CRC or a corrupted buffer
    Dialogue dialogue = Dialogue::Single;
};

struct Answer
{
    int wireCode = noCode;      // noCode: the codec never gives this id
    const char *word = nullptr; // logged after "decodeCommand "
    Reading reading = Reading::Plain;
    VerdictByte verdictByte = VerdictByte::None;
    Verdict verdicts[2]; // a null text ends the list
    Verdict otherwise;   // for any other byte; a null text: an unknown answer, logged and not emitted
    When stop = When::Always;
    When reset = When::Always;
    // The driver accepts the answer only while this holds; null: always.
    Awaited acceptedWhile = nullptr;
    // Taken while no device has been discovered: before discovery nothing else has been asked.
    bool takenWhileDiscovering = false;
    // The driver's step, with or without the answer; neither: the driver takes no answer of this id.
    Step step = nullptr;
    StepOnAnswer stepOnAnswer = nullptr;

    // The verdict whose text the codec gave; null when there is none.
    const Verdict *verdictOf(const QString &text) const;
    bool isTaken() const { return step || stepOnAnswer; }
};

struct Command
{
    int id = 0;
    Sending sending;
    Answer answer;

    bool isSent() const { return sending.wireCode != noCode; }
    // The decoded answer carries a text.
    bool answerHasText() const;
};

// Holds the rows; the driver lets it name its steps.
struct Rows;

// The row of a command id; null for ids that are neither sent nor answered.
const Command *find(int id);
// The row whose answer the device sends with this wire code; null for an unknown code.
const Command *findAnswer(unsigned char wireCode);

} // namespace CommandTable
