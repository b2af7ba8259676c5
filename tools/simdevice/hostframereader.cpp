/*
 * Buffers incoming bytes and cuts them into items: leading garbage, complete frames with a good
 * CRC, or complete frames with a bad one. takeNext returns nothing while a frame is still
 * incomplete, so the caller appends and retries.
 */
#include "hostframereader.h"

#include "bitwisecrc.h"
#include "wirecodes.h"

namespace {

constexpr int headerSize = 4; // start byte, code, two length bytes

int frameLength(const QByteArray &buffer)
{
    return int(static_cast<unsigned char>(buffer.at(2))) |
           (int(static_cast<unsigned char>(buffer.at(3))) << 8);
}

} // namespace

void HostFrameReader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

std::optional<HostFrameReader::Item> HostFrameReader::takeNext()
{
    if (m_buffer.isEmpty())
        return std::nullopt;

    // Bytes before the next start byte, or the whole buffer when none is present, are returned as
    // one garbage item.
    if (static_cast<unsigned char>(m_buffer.at(0)) != VelmoraWire::StartByte) {
        const qsizetype start = m_buffer.indexOf(char(VelmoraWire::StartByte));
        const qsizetype count = start < 0 ? m_buffer.size() : start;
        Item garbage{Kind::Garbage, m_buffer.left(count)};
        m_buffer.remove(0, count);
        return garbage;
    }
    if (m_buffer.size() < headerSize)
        return std::nullopt;

    const int length = frameLength(m_buffer);
    // Dropping only the start byte lets a later start byte inside these bytes still begin a frame.
    if (length == 0) {
        // No room for a CRC: not a frame start after all.
        Item garbage{Kind::Garbage, m_buffer.left(1)};
        m_buffer.remove(0, 1);
        return garbage;
    }
    // The length includes the CRC byte, so a length of 3 means a 7-byte frame: 4 header bytes, 2
    // body bytes, 1 CRC.
    const int total = length + headerSize;
    if (m_buffer.size() < total)
        return std::nullopt;

    QByteArray frame = m_buffer.left(total);
    m_buffer.remove(0, total);
    const bool crcMatches =
        bitwiseCrc8(frame.left(total - 1)) == static_cast<unsigned char>(frame.at(total - 1));
    return Item{crcMatches ? Kind::Frame : Kind::BadCrc, frame};
}

QByteArray HostFrameReader::takeAll()
{
    QByteArray all;
    all.swap(m_buffer);
    return all;
}

unsigned char HostFrameReader::code(const QByteArray &frame)
{
    return frame.size() > 1 ? static_cast<unsigned char>(frame.at(1)) : 0;
}

QByteArray HostFrameReader::body(const QByteArray &frame)
{
    // A frame with no bytes between header and CRC has an empty body.
    if (frame.size() <= headerSize + 1)
        return QByteArray();
    return frame.mid(headerSize, frame.size() - headerSize - 1);
}
