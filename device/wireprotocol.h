#pragma once

// The bytes of the serial protocol, as the host reads and writes them.
namespace WireProtocol {

constexpr unsigned char startByte = 0x40;

// Codes of the host's frames and of the device's answers.
namespace Code {
constexpr unsigned char updateRequest = 0x10;
constexpr unsigned char updateSignature = 0x15;
constexpr unsigned char updateHash = 0x20;
constexpr unsigned char updateFirmware = 0x40; // the same value as the start byte
constexpr unsigned char updateExit = 0x45;
constexpr unsigned char version = 0x70;
constexpr unsigned char bootVersion = 0x71;
constexpr unsigned char serialNumber = 0x75;
constexpr unsigned char ping = 0x80;
constexpr unsigned char syncTime = 0x85;
constexpr unsigned char extractVentilations = 0xA0; // the request, and the device's acceptance
constexpr unsigned char extractPacket = 0xA5;       // a data packet, and the host's verdict on it
constexpr unsigned char extractEnd = 0xB0;
constexpr unsigned char eraseData = 0xD0;
constexpr unsigned char diagnostic = 0xE5; // mode on and off alike
} // namespace Code

// Status byte before the CRC of a host frame, by AckType.
constexpr unsigned char statusAckOk = 0xA5;
constexpr unsigned char statusAckNok = 0x7F;
constexpr unsigned char statusAckReceived = 0xDC;

// Host frame: start byte, code, 16-bit length, then what the length counts.
// Device frame: start byte, code, device status byte, 16-bit length, payload, CRC.
constexpr int codeOffset = 1;
constexpr int deviceStatusOffset = 2;
constexpr int deviceLengthOffset = 3;
constexpr int deviceHeaderSize = 5;
constexpr int crcSize = 1;

// The seven clock bytes of COMMAND_SYNC_TIME; the year byte is the year plus this, in 8 bits.
constexpr int clockByteCount = 7;
constexpr int clockYearOffset = 48;

// A payload of this one byte is the device's refusal, whatever the code.
constexpr unsigned char refusal = 0x7F;
// First payload byte of the erase, firmware packet and exit answers.
constexpr unsigned char answerDone = 0xA5;
constexpr unsigned char answerAcked = 0xDC;
// Device status byte of the signature answer.
constexpr unsigned char signatureErased = 0x25;
constexpr unsigned char signatureAcked = 0x15;
// The parameter byte of the diagnostic mode request.
constexpr unsigned char diagnosticModeOn = 0x01;
constexpr unsigned char diagnosticModeOff = 0x00;
// A version payload of this byte only: the device has no version.
constexpr unsigned char noVersion = 0xFF;

// Serial number payload: four characters, one byte shown in hexadecimal, three characters; a
// number that starts with these three characters has eight characters instead.
constexpr int serialNumberHeadSize = 4;
constexpr int serialNumberTailSize = 3;
constexpr char serialNumberPlainPrefix[] = "000";

// The firmware image goes in packets of at most this size.
constexpr int firmwarePacketSize = 2048;

constexpr int baudRate = 115200;

} // namespace WireProtocol
