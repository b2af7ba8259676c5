/*
 * Keeps a copy of the memory and an offset into it; the packet on offer is recomputed from the
 * offset, so it repeats until accepted.
 */
#include "extractionsender.h"

#include "deviceframe.h"

#include <algorithm>

void ExtractionSender::setPacketSize(int bytes)
{
    // Clamping keeps the packet size between 1 and what one device frame carries.
    m_packetSize = std::clamp(bytes, 1, maxDevicePayload);
}

void ExtractionSender::start(const QByteArray &memory)
{
    m_memory = memory;
    m_offset = 0;
    m_running = true;
}

void ExtractionSender::stop()
{
    m_running = false;
    m_memory.clear();
    m_offset = 0;
}

QByteArray ExtractionSender::currentPacket() const
{
    return m_memory.mid(m_offset, m_packetSize);
}

void ExtractionSender::acceptCurrent()
{
    // The offset never passes the end, so isThrough holds once the last packet is accepted.
    m_offset = std::min<qsizetype>(m_memory.size(), m_offset + m_packetSize);
}
