#pragma once

#include <QByteArray>

#include <optional>

// Cuts host-to-device frames (40, code, length, body, CRC-8) out of the received byte stream.
// Bytes that cannot start a frame are handed out as garbage up to the next start byte.
class HostFrameReader
{
public:
    enum class Kind { Frame, BadCrc, Garbage };
    struct Item
    {
        Kind kind;
        QByteArray bytes;
    };

    void append(const QByteArray &bytes);
    // The next whole frame or run of garbage at the head of the buffer; none while a frame is incomplete.
    std::optional<Item> takeNext();
    bool isEmpty() const { return m_buffer.isEmpty(); }
    // Empties the buffer and returns what it held (an incomplete frame).
    QByteArray takeAll();
    void clear() { m_buffer.clear(); }

    static unsigned char code(const QByteArray &frame);
    // The bytes between the length field and the CRC.
    static QByteArray body(const QByteArray &frame);

private:
    QByteArray m_buffer;
};
