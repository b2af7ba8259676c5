#include "hexlogtext.h"

#include <cstring>

namespace {

void appendHex(QString &text, const char *bytes, qsizetype count)
{
    static const char digits[] = "0123456789abcdef";
    const qsizetype start = text.size();
    text.resize(start + 2 * count);
    QChar *out = text.data() + start;
    for (qsizetype i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0x0F]);
    }
}

bool sameBytes(const char *a, const char *b, qsizetype count)
{
    return count == 0 || std::memcmp(a, b, size_t(count)) == 0;
}

} // namespace

QStringView HexLogText::of(const QByteArray &bytes)
{
    const qsizetype known = m_bytes.size();
    const qsizetype size = bytes.size();
    if (size <= known && sameBytes(bytes.constData(), m_bytes.constData() + known - size, size)) {
        // The same bytes, or their tail after the head was consumed.
        m_bytes.remove(0, known - size);
        m_text.remove(0, 2 * (known - size));
    } else if (size > known && sameBytes(bytes.constData(), m_bytes.constData(), known)) {
        m_bytes.append(bytes.constData() + known, size - known);
        appendHex(m_text, bytes.constData() + known, size - known);
    } else {
        m_bytes.resize(0);
        m_text.resize(0);
        m_bytes.append(bytes.constData(), size);
        appendHex(m_text, bytes.constData(), size);
    }
    return m_text;
}
