#pragma once

#include <QByteArray>

// The device side of a download: a copy of the memory, handed out one data packet at a time.
// The packet on offer stays the same until the host accepts it.
class ExtractionSender
{
public:
    void setPacketSize(int bytes);
    int packetSize() const { return m_packetSize; }

    void start(const QByteArray &memory);
    void stop();
    bool isRunning() const { return m_running; }

    // The packet on offer; empty once the whole memory has been accepted.
    QByteArray currentPacket() const;
    void acceptCurrent();
    bool isThrough() const { return m_offset >= m_memory.size(); }

private:
    QByteArray m_memory;
    qsizetype m_offset = 0;
    int m_packetSize = 256;
    bool m_running = false;
};
