#pragma once

#include <QByteArray>

// The device side of a firmware update: request, hash, signature, erase of the flash, image
// packets and exit. Steps out of order are refused; what was received is kept for inspection.
class FirmwareReceiver
{
public:
    enum class Stage { Idle, Requested, HashReceived, SignatureReceived, ReadyForImage };

    // Starts afresh, forgetting the previous update's data.
    void request();
    bool takeHash(const QByteArray &hash);
    // A new signature also discards any image received so far.
    bool takeSignature(const QByteArray &signature);
    // The flash is erased: packets may come.
    void markErased();
    bool takePacket(const QByteArray &packet);
    bool canExit() const { return m_stage != Stage::Idle; }
    // Ends the update: true when the SHA-256 of the image equals the hash received.
    bool finish();
    // The update is cut off (power lost): nothing more is accepted, the data stay.
    void abort() { m_stage = Stage::Idle; }

    Stage stage() const { return m_stage; }
    QByteArray hash() const { return m_hash; }
    QByteArray signature() const { return m_signature; }
    QByteArray image() const { return m_image; }
    int packetCount() const { return m_packetCount; }

private:
    Stage m_stage = Stage::Idle;
    QByteArray m_hash;
    QByteArray m_signature;
    QByteArray m_image;
    int m_packetCount = 0;
};
