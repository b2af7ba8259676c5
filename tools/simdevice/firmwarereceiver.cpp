/*
 * Tracks the update's stage and refuses steps that arrive before their turn; a hash may be taken
 * from any non-idle stage and pushes the stage back to HashReceived.
 */
#include "firmwarereceiver.h"

#include <QCryptographicHash>

void FirmwareReceiver::request()
{
    m_stage = Stage::Requested;
    m_hash.clear();
    m_signature.clear();
    m_image.clear();
    m_packetCount = 0;
}

bool FirmwareReceiver::takeHash(const QByteArray &hash)
{
    if (m_stage == Stage::Idle)
        return false;
    m_hash = hash;
    m_stage = Stage::HashReceived;
    return true;
}

bool FirmwareReceiver::takeSignature(const QByteArray &signature)
{
    // A signature needs a prior hash.
    if (m_stage == Stage::Idle || m_stage == Stage::Requested)
        return false;
    m_signature = signature;
    m_image.clear();
    m_packetCount = 0;
    m_stage = Stage::SignatureReceived;
    return true;
}

void FirmwareReceiver::markErased()
{
    if (m_stage == Stage::SignatureReceived)
        m_stage = Stage::ReadyForImage;
}

bool FirmwareReceiver::takePacket(const QByteArray &packet)
{
    if (m_stage != Stage::ReadyForImage)
        return false;
    m_image.append(packet);
    ++m_packetCount;
    return true;
}

bool FirmwareReceiver::finish()
{
    // The stage returns to Idle before the check, so the update ends whether or not it verifies;
    // an empty hash never matches.
    m_stage = Stage::Idle;
    return !m_hash.isEmpty() && QCryptographicHash::hash(m_image, QCryptographicHash::Sha256) == m_hash;
}
