#pragma once

// Faults the simulated device commits on demand. Each is armed with a count (how many times it
// strikes) and, where noted, a parameter. "Frames" are host frames with a good CRC; "answers" are
// device frames on their way out.
enum class SimulatedFault {
    NoAnswer,           // the next frames are heard (counted, signalled) but neither acted on nor answered
    BadCrc,             // the next answers go out with a wrong CRC byte
    Refusal,            // the next frames are answered with a refusal (payload 7F) instead of being acted on
    CutShort,           // the next answers keep only their first `parameter` bytes
    SplitWrites,        // the next answers are written in pieces: at setSplitPoints(), else byte by byte
    MergedAnswers,      // the next answers are held back and written together with the answer after them
    Delay,              // the next answers wait `parameter` ms before they leave
    DamagedPacket,      // the next extraction data packets go out with a wrong CRC byte
    PacketNotValidated, // the next firmware packets are answered with byte `parameter` (0: DC "acked"), not
                        // kept
    ExitFailed,         // the next update exits are answered "failed", whatever the hash
    Unplug, // the next frames unplug the device; plugged in again after `parameter` ms (0: stays out)
    StrayByteBefore, // a junk byte 00 is written on its own shortly before answer `parameter` (0: the next)
    StrayByteAfter,  // a junk byte 00 is written on its own shortly after answer `parameter` (0: the next)
    HeldAnswers, // the next answers wait until releaseHeldAnswers() lets them go, as a device answering late
    StaleAnswer, // the next plug-ins leave the answer to command `parameter` on the line before any host
                 // frame
    UnaskedAnswer, // the answer to command `parameter` goes out right before the answers to the next frames
};
