#pragma once

// The device's answers as the codec decodes them: one row per received wire code.
namespace AnswerTable {

// How a frame's payload becomes a decoded answer.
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

struct Answer
{
    unsigned char wireCode;
    const char *word; // logged after "decodeCommand "
    int command;
    Reading reading;
    VerdictByte verdictByte;
    Verdict verdicts[2]; // a null text ends the list
    // The text for any other byte; null: an unknown answer, logged and not emitted.
    const char *otherwise;
};

// The row of a received wire code; null for an unknown code.
const Answer *find(unsigned char wireCode);

} // namespace AnswerTable
