// The driver against the simulated device on a line of 11520 bytes/s (115200 baud, 8N1): how far
// a download and a firmware update stay above the wire time of the bytes both sides send.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=ON
//   cmake --build build-bench --target bench_link && build-bench/bench/bench_link 2>/dev/null
// (the driver's debug lines go to standard error). "wire" is every frame byte of both directions
// over the line rate, "host" is the rest of the time, "host_share" its part of the total. The
// device runs in a thread of its own, as a real one is apart from the host: the CPU column is
// the host's (the driver's thread) alone.
#include "localfilename.h"
#include "simulatedvelmora.h"
#include "talvik.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>

namespace {

constexpr int lineRate = SimulatedVelmora::lineRate115200;
constexpr int imageSize = 256 * 1024;
constexpr int timeoutMs = 120000;

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The simulated device, created, driven and deleted in its own thread.
class DeviceThread
{
public:
    DeviceThread()
    {
        context.moveToThread(&thread);
        thread.start();
        run([this] {
            device = new SimulatedVelmora;
            QObject::connect(
                device, &SimulatedVelmora::bytesReceived, device,
                [this](const QByteArray &bytes) { hostBytes += bytes.size(); }, Qt::DirectConnection);
            QObject::connect(
                device, &SimulatedVelmora::dataWritten, device,
                [this](const QByteArray &bytes) { deviceBytes += bytes.size(); }, Qt::DirectConnection);
        });
    }
    ~DeviceThread()
    {
        run([this] { delete device; });
        thread.quit();
        thread.wait();
    }

    // Runs the function in the device's thread and waits for it.
    void run(const std::function<void()> &function)
    {
        QMetaObject::invokeMethod(&context, function, Qt::BlockingQueuedConnection);
    }

    SimulatedVelmora *device = nullptr;
    std::atomic<qint64> hostBytes{0};
    std::atomic<qint64> deviceBytes{0};

private:
    QThread thread;
    QObject context;
};

// The device on its pseudo-terminal and the driver on the port, discovered.
struct Bench
{
    explicit Bench(const std::function<void(SimulatedVelmora &)> &setUp)
    {
        sim.run([&] {
            sim.device->setLineRate(lineRate);
            setUp(*sim.device);
            started = sim.device->start();
            portName = sim.device->portName();
        });
    }
    ~Bench() { talvik.close(); }

    bool start()
    {
        if (!started)
            return false;
        // Around the driver's own handling of each read: connected before and after it.
        QObject::connect(link, &SerialPortCommunication::dataReceived, [this] { readClock.start(); });
        talvik.init(portName);
        QObject::connect(link, &SerialPortCommunication::dataReceived,
                         [this] { busyNs += readClock.nsecsElapsed(); });
        QObject::connect(&talvik, &Talvik::deviceDiscovered, [this] { discovered = true; });
        talvik.discover();
        return waitFor([&] { return discovered && talvik.isIdle(); });
    }

    // Runs the event loop until the condition holds; false after the time-out. The condition
    // is looked at every few milliseconds: measured times are taken by the signals themselves.
    static bool waitFor(const std::function<bool()> &condition)
    {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
        check.start(5);
        return condition() || loop.exec() == 0;
    }

    void resetCounts()
    {
        sim.hostBytes = 0;
        sim.deviceBytes = 0;
        busyNs = 0;
    }

    void report(benchmark::State &state, double seconds) const
    {
        const qint64 hostBytes = sim.hostBytes;
        const qint64 deviceBytes = sim.deviceBytes;
        const double wire = double(hostBytes + deviceBytes) / lineRate;
        state.SetIterationTime(seconds);
        state.counters["wire_s"] = wire;
        state.counters["host_s"] = seconds - wire;
        state.counters["host_share_%"] = 100.0 * (seconds - wire) / seconds;
        state.counters["total/wire"] = seconds / wire;
        // Time the driver spent on the bytes it read, its answers included.
        state.counters["host_busy_s"] = double(busyNs) / 1e9;
        state.counters["host_bytes"] = double(hostBytes);
        state.counters["device_bytes"] = double(deviceBytes);
    }

    DeviceThread sim;
    bool started = false;
    QString portName;
    SerialPortCommunication *link = new SerialPortCommunication;
    Talvik talvik{nullptr, new StateMachine, new CommandHandler, new SerialPortCommand, link};
    QElapsedTimer readClock;
    qint64 busyNs = 0;
    bool discovered = false;
};

// A download of a 256 KiB memory in data packets of state.range(0) bytes.
void BM_Download(benchmark::State &state)
{
    const QByteArray memory = randomBytes(256 * 1024, 7);
    for (auto _ : state) {
        Bench bench([&](SimulatedVelmora &device) {
            device.setMemory(memory);
            device.setPacketSize(int(state.range(0)));
        });
        if (!bench.start()) {
            state.SkipWithError("the device was not discovered");
            return;
        }
        QByteArray dump;
        QElapsedTimer clock;
        double seconds = 0;
        QObject::connect(&bench.talvik, &Talvik::ventilationsExtracted, [&](const QByteArray *ventilation) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            dump = *ventilation;
        });
        bench.resetCounts();
        clock.start();
        bench.talvik.extractVentilations();
        if (!Bench::waitFor([&] { return !dump.isEmpty(); })) {
            state.SkipWithError("the download did not end");
            return;
        }
        if (dump != memory) {
            state.SkipWithError("the dump differs from the memory");
            return;
        }
        bench.report(state, seconds);
    }
}

// A firmware update of a 256 KiB image, signature erased at once.
void BM_FirmwareUpdate(benchmark::State &state)
{
    const QByteArray image = randomBytes(imageSize, 11);
    QTemporaryDir folder;
    const QString url = QUrl::fromLocalFile(folder.path()).toString();
    {
        QFile bin(computelocalFilename(url, QStringLiteral("qln-wqx.bin")));
        QFile hash(computelocalFilename(url, QStringLiteral("qln-wqx.hash")));
        QFile sign(computelocalFilename(url, QStringLiteral("qln-wqx.sign")));
        if (!bin.open(QIODevice::WriteOnly) || !hash.open(QIODevice::WriteOnly) ||
            !sign.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the package");
            return;
        }
        bin.write(image);
        hash.write(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex() + "  qln-wqx.bin\n");
        sign.write(randomBytes(72, 3).toHex() + '\n');
    }
    for (auto _ : state) {
        Bench bench([](SimulatedVelmora &device) { device.setSignatureAnswer(false, 0); });
        if (!bench.start()) {
            state.SkipWithError("the device was not discovered");
            return;
        }
        int outcome = 0;
        QElapsedTimer clock;
        double seconds = 0;
        QObject::connect(&bench.talvik, &Talvik::updateSuccesful, [&] {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            outcome = 1;
        });
        QObject::connect(&bench.talvik, &Talvik::updateFailed, [&outcome] { outcome = -1; });
        bench.resetCounts();
        clock.start();
        bench.talvik.updateDevice(url);
        if (!Bench::waitFor([&] { return outcome != 0; }) || outcome < 0) {
            state.SkipWithError("the update did not succeed");
            return;
        }
        bench.report(state, seconds);
    }
}

} // namespace

BENCHMARK(BM_Download)->Arg(256)->Arg(2048)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FirmwareUpdate)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
