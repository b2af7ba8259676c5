// Costs of the records library against their floors: the bare SQL work on the same data.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=ON
//   cmake --build build-bench --target bench_records && build-bench/bench/bench_records 2>/dev/null
// The headline figures are the program's own settings: default allocator, debug lines on
// (the library's lines go to standard error). The load's figure against its floor is the ratio
// of BM_LoadVentilations to BM_LoadFloor_BareSelect of the same arguments.
// "faults" counts the pages a load touches for the first time. A figure without them (not the
// program's settings, which never tune the allocator) comes from running with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.top_pad=268435456
#include "bareselect.h"
#include "database.h"
#include "hexParser.h"
#include "ventilation.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

constexpr int cyclesPerRecord = 100;
constexpr int recordsPerDump = 500;

// Minor page faults of the process so far: memory touched for the first time.
long pageFaults()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

void countPageFaults(benchmark::State &state, long before)
{
    state.counters["faults"] =
        benchmark::Counter(double(pageFaults() - before), benchmark::Counter::kAvgIterations);
}

void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A record body with plausible values: a 30:2 adult ventilation of `cycles` cycles.
QByteArray recordBody(QRandomGenerator &random, int cycles)
{
    QByteArray body;
    body.append(char(1));
    appendLittleEndian(body, random.generate(), 4);
    for (int byte : {24, 1 + int(random.bounded(12)), 1 + int(random.bounded(28)), int(random.bounded(24)),
                     int(random.bounded(60)), 0x01, 0x04})
        body.append(char(byte));
    quint32 time = random.generate();
    for (int k = 0; k < cycles; ++k) {
        const quint32 ti = 500 + random.bounded(1500), te = 500 + random.bounded(2500);
        const quint32 tp = 100 + random.bounded(6000);
        body.append(QByteArray::fromHex("c0ac"));
        appendLittleEndian(body, time, 4);
        appendLittleEndian(body, ti, 2);
        appendLittleEndian(body, te, 2);
        appendLittleEndian(body, tp, 4);
        appendLittleEndian(body, 200 + random.bounded(600), 2);
        appendLittleEndian(body, 50 + random.bounded(650), 2);
        body.append(char(random.bounded(2) ? 0x80 : 0x00));
        time += ti + te + tp;
    }
    return body;
}

// One dump of `records` records and the bodies in it.
struct Dump
{
    QByteArray bytes;
    QList<QByteArray> bodies;
};

Dump makeDump(quint32 seed, int records)
{
    QRandomGenerator random(seed);
    Dump dump;
    for (int i = 0; i < records; ++i) {
        dump.bodies.append(recordBody(random, cyclesPerRecord));
        dump.bytes += QByteArray::fromHex("f1efccaa") + dump.bodies.last();
    }
    return dump;
}

// The dump of the createVentilations benchmarks: 500 records, padded to 1 MiB.
const Dump &oneMebibyteDump()
{
    static const Dump dump = [] {
        Dump d = makeDump(1, recordsPerDump);
        const qsizetype padding = (1 << 20) - d.bytes.size();
        d.bytes += QByteArray(padding, '\0');
        d.bodies.last() += QByteArray(padding, '\0');
        return d;
    }();
    return dump;
}

// A fresh database file opened on the default connection.
class FreshDatabase
{
public:
    FreshDatabase() : m_database(std::make_unique<Database>())
    {
        m_database->init(m_folder.filePath(QStringLiteral("brindock.db")));
    }
    ~FreshDatabase()
    {
        m_database->close();
        m_database.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    Database *database() { return m_database.get(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Database> m_database;
};

// A database of `records` stored records in dumps of `perDump` records, kept for all runs
// with the same arguments; stored in one transaction.
std::pair<int, int> storedKey;
std::unique_ptr<FreshDatabase> storedFile; // released before Qt's own statics go

Database *storedRecords(int records, int perDump)
{
    auto &key = storedKey;
    auto &file = storedFile;
    if (file && key == std::make_pair(records, perDump))
        return file->database();
    file.reset(); // one file at a time on the default connection
    file = std::make_unique<FreshDatabase>();
    key = {records, perDump};
    Database *database = file->database();
    database->beginTransaction();
    for (int stored = 0, seed = 100; stored < records; stored += perDump, ++seed) {
        const Dump dump = makeDump(quint32(seed), qMin(perDump, records - stored));
        const int id = database->insertEeprom(dump.bytes, QStringLiteral("00012345"));
        for (const QByteArray &body : dump.bodies)
            database->insertVentilation(body, id);
    }
    database->commitTransaction();
    return database;
}

// The parser alone: cutting a 1 MiB dump into bodies (each parsed once to find its cycles).
void BM_HexSplitEeprom(benchmark::State &state)
{
    const Dump &dump = oneMebibyteDump();
    for (auto _ : state)
        benchmark::DoNotOptimize(hexSplitEeprom(dump.bytes));
    state.SetBytesProcessed(state.iterations() * dump.bytes.size());
}
BENCHMARK(BM_HexSplitEeprom)->Unit(benchmark::kMillisecond);

// The parser alone: decoding the 500 bodies of the 1 MiB dump.
void BM_HexVentilationParser(benchmark::State &state)
{
    const Dump &dump = oneMebibyteDump();
    qsizetype bytes = 0;
    for (const QByteArray &body : dump.bodies)
        bytes += body.size();
    for (auto _ : state) {
        for (const QByteArray &body : dump.bodies)
            benchmark::DoNotOptimize(hexVentilationParser(body));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_HexVentilationParser)->Unit(benchmark::kMillisecond);

// createVentilations of the 1 MiB dump into a new file.
void BM_CreateVentilations(benchmark::State &state)
{
    const Dump &dump = oneMebibyteDump();
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<FreshDatabase>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            createVentilations(dump.bytes, file->database(), QStringLiteral("00012345")));
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * dump.bytes.size());
}
BENCHMARK(BM_CreateVentilations)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: the same dump and bodies inserted bare in one transaction.
void BM_CreateFloor_BareInsert(benchmark::State &state)
{
    const Dump &dump = oneMebibyteDump();
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<FreshDatabase>();
        state.ResumeTiming();
        QSqlDatabase connection = QSqlDatabase::database();
        connection.transaction();
        QSqlQuery eeprom;
        eeprom.prepare(
            QStringLiteral("INSERT INTO eeproms (eeprom, deviceName) VALUES (:eeprom, :deviceName)"));
        eeprom.bindValue(QStringLiteral(":eeprom"), dump.bytes);
        eeprom.bindValue(QStringLiteral(":deviceName"), QStringLiteral("00012345"));
        eeprom.exec();
        const int id = eeprom.lastInsertId().toInt();
        QSqlQuery record;
        record.prepare(QStringLiteral(
            "INSERT INTO ventilations (ventilation, eepromId) VALUES (:ventilation, :eepromId)"));
        for (const QByteArray &body : dump.bodies) {
            record.bindValue(QStringLiteral(":ventilation"), body);
            record.bindValue(QStringLiteral(":eepromId"), id);
            record.exec();
        }
        connection.commit();
        state.PauseTiming();
        eeprom = QSqlQuery();
        record = QSqlQuery();
        connection = QSqlDatabase();
        file.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * dump.bytes.size());
}
BENCHMARK(BM_CreateFloor_BareInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

// loadVentilations over state.range(0) records stored in dumps of state.range(1) records.
void BM_LoadVentilations(benchmark::State &state)
{
    Database *database = storedRecords(int(state.range(0)), int(state.range(1)));
    const long faults = pageFaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadVentilations(database));
    countPageFaults(state, faults);
    state.SetComplexityN(state.range(0));
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// Floor: the bare SELECT of loadVentilations reading every value of every row.
void BM_LoadFloor_BareSelect(benchmark::State &state)
{
    storedRecords(int(state.range(0)), int(state.range(1)));
    const long faults = pageFaults();
    for (auto _ : state)
        readEveryStoredRow();
    countPageFaults(state, faults);
    state.SetComplexityN(state.range(0));
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    // Floor and load one after the other for each file, so that each file is made once.
    for (int perDump : {1, recordsPerDump}) {
        for (int records : {1000, 2000, 5000, 10000, 20000}) {
            const std::string arguments =
                "/records:" + std::to_string(records) + "/perDump:" + std::to_string(perDump);
            for (auto [name, function] : {std::pair{"BM_LoadFloor_BareSelect", &BM_LoadFloor_BareSelect},
                                          std::pair{"BM_LoadVentilations", &BM_LoadVentilations}})
                benchmark::RegisterBenchmark((name + arguments).c_str(), function)
                    ->Args({records, perDump})
                    ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    storedFile.reset();
    benchmark::Shutdown();
    return 0;
}
