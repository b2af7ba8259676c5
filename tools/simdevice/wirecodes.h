#pragma once

// Bytes of the Velmora serial protocol as the device side sees them.
namespace VelmoraWire {

constexpr unsigned char StartByte = 0x40;

// Command codes; the device answers each with the same code.
constexpr unsigned char UpdateRequest = 0x10;
constexpr unsigned char UpdateSignature = 0x15;
constexpr unsigned char UpdateHash = 0x20;
constexpr unsigned char UpdateFirmware = 0x40;
constexpr unsigned char UpdateExit = 0x45;
constexpr unsigned char Version = 0x70;
constexpr unsigned char BootVersion = 0x71;
constexpr unsigned char SerialNumber = 0x75;
constexpr unsigned char Ping = 0x80;
constexpr unsigned char SyncTime = 0x85;
constexpr unsigned char ExtractVentilations = 0xA0; // request, and the device's acknowledgement
constexpr unsigned char ExtractPacket = 0xA5;       // device data packet, and the host's verdict on it
constexpr unsigned char ExtractEnd = 0xB0;          // device only
constexpr unsigned char EraseData = 0xD0;
constexpr unsigned char Diagnostic = 0xE5;

// Status byte of the host's packet verdict.
constexpr unsigned char AckOk = 0xA5;
constexpr unsigned char AckNok = 0x7F;

// First payload byte of device answers.
constexpr unsigned char Refusal = 0x7F;      // alone in the payload, whatever the code
constexpr unsigned char Done = 0xA5;         // "erased", "validated", "updated"
constexpr unsigned char Acked = 0xDC;        // "acked"
constexpr unsigned char UpdateFailed = 0x00; // exit answer other than "updated"; never 7F, which is a refusal

// Device status byte (frame offset 2) of the signature answer.
constexpr unsigned char SignatureAcked = 0x15;
constexpr unsigned char SignatureErased = 0x25;

constexpr int ClockByteCount = 7;
constexpr int FirmwarePacketSize = 2048;

} // namespace VelmoraWire
