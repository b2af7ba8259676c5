#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The lower-case hexadecimal text of a buffer for its log lines. The text of the bytes last
// shown is kept: a buffer that has only grown at its end, or only lost bytes at its head,
// turns just its new bytes into text.
class HexLogText
{
public:
    // The text of the bytes; valid until the next call.
    QStringView of(const QByteArray &bytes);

private:
    QByteArray m_bytes; // the bytes m_text shows, a copy of its own
    QString m_text;
};
