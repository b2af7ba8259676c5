// Feeds arbitrary byte streams, cut into arbitrary reads, to the frame decoder.
#include "command.h"
#include "devicecommand.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

struct Decoder
{
    Decoder()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QObject::connect(&codec, &SerialPortCommand::commandReceived,
                         [this](int command, const QByteArray *dump) {
                             if (command == COMMAND_EXTRACT_VENTILATIONS_END)
                                 dumpBytes += dump->size();
                         });
    }
    SerialPortCommand codec;
    qsizetype dumpBytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Decoder decoder;
    // Each input starts like a fresh connection and a fresh extraction.
    decoder.codec.discardReceivedData();
    decoder.codec.sendCommand(COMMAND_EXTRACT_VENTILATIONS, QByteArray(), ACK_NONE);

    // The first byte of each piece gives the length of the read that follows it.
    size_t position = 0;
    while (position < size) {
        const size_t length = qMin<size_t>(data[position], size - position - 1);
        ++position;
        decoder.codec.decodeData(
            QByteArray(reinterpret_cast<const char *>(data + position), static_cast<qsizetype>(length)));
        position += length;
    }
    return 0;
}
