// The codec's own handling of a download, without a line: the frames of a 256 KiB memory in
// data packets of 256 bytes, handed to decodeData in reads of state.range(0) bytes, with the
// debug lines written as the program writes them (run with 2>/dev/null or 2>file).
//   cmake --build build-bench --target bench_codec && build-bench/bench/bench_codec 2>/dev/null
// "log_MB" is the debug text of one download; the _DebugOff figures are the same work with the
// debug lines switched off, for comparison only.
#include "command.h"
#include "devicecommand.h"
#include "deviceframes.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int memorySize = 256 * 1024;
constexpr int packetSize = 256;

// The data packets of the memory and the end frame, one after another as the device sends them.
QByteArray downloadStream()
{
    QRandomGenerator random(7);
    QByteArray stream;
    for (int offset = 0; offset < memorySize; offset += packetSize) {
        QByteArray packet(packetSize, Qt::Uninitialized);
        for (char &byte : packet)
            byte = char(random.bounded(256));
        stream += deviceFrame(0xA5, packet);
    }
    return stream + deviceFrame(0xB0);
}

qint64 logBytes = 0;

void countLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logBytes += message.size() + 1;
}

void decodeInReads(benchmark::State &state, bool debug)
{
    QLoggingCategory::setFilterRules(debug ? QString() : QStringLiteral("default.debug=false"));
    const QByteArray stream = downloadStream();
    const qsizetype readSize = state.range(0);
    QList<QByteArray> reads;
    for (qsizetype offset = 0; offset < stream.size(); offset += readSize)
        reads.append(stream.mid(offset, readSize));

    for (auto _ : state) {
        SerialPortCommand codec;
        codec.sendCommand(COMMAND_EXTRACT_VENTILATIONS, QByteArray(), ACK_NONE);
        for (const QByteArray &read : reads)
            codec.decodeData(read);
    }
    state.counters["reads"] = double(reads.size());
    state.counters["s/read"] = benchmark::Counter(
        double(reads.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // One more download with a handler that only counts what would be written.
    if (debug) {
        logBytes = 0;
        const QtMessageHandler previous = qInstallMessageHandler(&countLine);
        SerialPortCommand codec;
        for (const QByteArray &read : reads)
            codec.decodeData(read);
        qInstallMessageHandler(previous);
        state.counters["log_MB"] = double(logBytes) / 1e6;
    }
    QLoggingCategory::setFilterRules(QString());
}

void BM_DecodeDownload(benchmark::State &state)
{
    decodeInReads(state, true);
}

void BM_DecodeDownload_DebugOff(benchmark::State &state)
{
    decodeInReads(state, false);
}

} // namespace

BENCHMARK(BM_DecodeDownload)->Arg(2)->Arg(14)->Arg(261)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDownload_DebugOff)->Arg(2)->Arg(14)->Arg(261)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
