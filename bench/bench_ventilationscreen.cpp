// The ventilation screen's list refresh against its floor, in the real QML engine with the real
// controller and a real database:
//   cmake --build build-bench --target bench_ventilationscreen
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_ventilationscreen 2>/dev/null
// "refresh" runs updateVentilations() on a screen just created (as at start-up) until the list
// is complete and page 1 has been drawn; "steady" runs it again on a screen that already lists
// the same rows. "floor" is a plain QML loop that appends the same rows to two ListModels and
// writes the same log lines as the refresh it stands beside. "controller" is the refresh with no
// screen listening: the database read, the parsing, the sort and the emissions. Log lines go to
// stderr. The summary compares the fastest run of each: the machine is shared.
#include "database.h"
#include "storedventilations.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

const QByteArray screenDocument = R"(
import QtQuick
import content
Window {
    id: window
    property var appWindow: window
    signal uncheckAll
    function sendVentilationNumberToRemove() {}
    function sendAskToExportVentilation() {}
    width: 1024
    height: 800
    visible: true

    Loader {
        objectName: "screenLoader"
        anchors.fill: parent
        sourceComponent: VentilationsView {}
    }

    Item {
        id: floor
        objectName: "floor"
        property var rows: []
        property var lines: []

        // Plain JS arrays of plain values, so that the loop reads nothing through C++.
        function prepare(rowList, lineList) {
            const plainRows = []
            for (let i = 0; i < rowList.length; ++i) {
                const r = rowList[i]
                plainRows.push([r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]])
            }
            rows = plainRows
            const plainLines = []
            for (let i = 0; i < lineList.length; ++i)
                plainLines.push("" + lineList[i])
            lines = plainLines
        }

        function run() {
            first.clear()
            second.clear()
            const rowList = rows
            for (let i = 0; i < rowList.length; ++i) {
                const r = rowList[i]
                first.append({ "deviceName": r[0], "ventilationDate": r[1], "ventilationTime": r[2],
                               "ventilationType": r[3], "ventilationMeanVolume": r[4],
                               "ventilationMeanFrequency": r[5], "ventilationIsFavorite": r[6],
                               "ventilationIsSelected": false, "ventilationIsDiagnostic": r[7],
                               "ventilationId": r[8] })
                second.append({ "deviceName": r[0], "ventilationDate": r[1], "ventilationTime": r[2],
                                "ventilationType": r[3], "ventilationMeanVolume": r[4],
                                "ventilationMeanFrequency": r[5], "ventilationIsFavorite": r[6],
                                "ventilationIsDiagnostic": r[7], "ventilationId": r[8] })
            }
            const lineList = lines
            for (let i = 0; i < lineList.length; ++i)
                console.log(lineList[i])
        }

        ListModel { id: first }
        ListModel { id: second }
    }
}
)";

long residentKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

QStringList *capturedLines = nullptr;
QtMessageHandler defaultHandler = nullptr;

void captureLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (capturedLines && type == QtDebugMsg)
        capturedLines->append(message);
    defaultHandler(type, context, message);
}

// A database of `count` stored ventilations, the controller on it and the screen in a window.
class ScreenUnderTest
{
public:
    explicit ScreenUnderTest(int count) : count(count)
    {
        manager = std::make_unique<TasksManager>(nullptr, &talvik, &database, folder.filePath("brindock.db"));
        database.init(folder.filePath("brindock.db"));
        storeVentilations(&database, count);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(":/");
        engine->rootContext()->setContextProperty("talvik", &talvik);
        engine->rootContext()->setContextProperty("dokManager", manager.get());
        engine->loadData(screenDocument);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        loader = window->findChild<QObject *>("screenLoader");
        floor = window->findChild<QObject *>("floor");
        QObject::connect(manager.get(), &TasksManager::addVentilationToQMLTree, manager.get(),
                         [this](const QString &device, const QString &date, const QString &time,
                                const QString &type, const QString &volume, const QString &frequency,
                                bool favorite, const QString &mode, int id) {
                             if (recordRows)
                                 rows.append(QVariant(QVariantList{device, date, time, type, volume,
                                                                   frequency, favorite, mode, id}));
                         });
        waitForFrame();
    }
    ~ScreenUnderTest()
    {
        engine.reset();
        manager.reset();
        database.close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void freshScreen()
    {
        loader->setProperty("active", false);
        loader->setProperty("active", true);
        waitForFrame();
    }

    // The controller's own share: the refresh with no screen listening.
    void refreshWithoutScreen()
    {
        loader->setProperty("active", false);
        manager->updateVentilations();
        loader->setProperty("active", true);
    }

    void refresh()
    {
        manager->updateVentilations();
        waitForFrame();
    }

    // Runs one refresh of a fresh or of a filled screen and hands its rows and log lines to the
    // floor.
    void prepareFloor(bool fresh)
    {
        if (fresh)
            freshScreen();
        else
            refresh();
        rows.clear();
        QStringList lines;
        recordRows = true;
        capturedLines = &lines;
        refresh();
        capturedLines = nullptr;
        recordRows = false;
        QMetaObject::invokeMethod(floor, "prepare", Q_ARG(QVariant, QVariant(rows)),
                                  Q_ARG(QVariant, QVariant(lines)));
        lineCount = lines.size();
    }

    // Every timed run starts from a collected heap, whatever ran before it.
    void collectGarbage() { engine->collectGarbage(); }

    void runFloor()
    {
        QMetaObject::invokeMethod(floor, "run");
        waitForFrame();
    }

    void waitForFrame()
    {
        QEventLoop loop;
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
    }

    const int count;
    qsizetype lineCount = 0;

private:
    QTemporaryDir folder;
    Database database;
    Talvik talvik;
    std::unique_ptr<TasksManager> manager;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QObject *loader = nullptr;
    QObject *floor = nullptr;
    QVariantList rows;
    bool recordRows = false;
};

std::unique_ptr<ScreenUnderTest> screen;

ScreenUnderTest &screenOf(int count)
{
    if (!screen || screen->count != count) {
        screen.reset();
        screen = std::make_unique<ScreenUnderTest>(count);
    }
    return *screen;
}

// The fastest run of each benchmark: the machine is shared, and other work only ever slows a run.
std::map<std::string, double> secondsPerRun;

// Times one run and keeps the fastest.
class FastestRun
{
public:
    void start() { timer.start(); }
    void stop() { fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e9); }
    double seconds() const { return fastest; }

private:
    QElapsedTimer timer;
    double fastest = 1e9;
};

void record(benchmark::State &state, const std::string &name, const FastestRun &run, qsizetype lines)
{
    secondsPerRun[name] = run.seconds();
    state.counters["fastest_ms"] = run.seconds() * 1e3;
    state.counters["rows"] = double(state.range(0));
    state.counters["log_lines"] = double(lines);
    state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
}

void refreshOfFreshScreen(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    FastestRun run;
    for (auto _ : state) {
        state.PauseTiming();
        s.freshScreen();
        s.collectGarbage();
        state.ResumeTiming();
        run.start();
        s.refresh();
        run.stop();
    }
    s.prepareFloor(true);
    record(state, "refresh/" + std::to_string(state.range(0)), run, s.lineCount);
}

void refreshOfFilledScreen(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    s.refresh();
    FastestRun run;
    for (auto _ : state) {
        state.PauseTiming();
        s.collectGarbage();
        state.ResumeTiming();
        run.start();
        s.refresh();
        run.stop();
    }
    s.prepareFloor(false);
    record(state, "steady/" + std::to_string(state.range(0)), run, s.lineCount);
}

void controllerAlone(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    FastestRun run;
    for (auto _ : state) {
        state.PauseTiming();
        s.collectGarbage();
        state.ResumeTiming();
        run.start();
        s.refreshWithoutScreen();
        run.stop();
    }
    record(state, "controller/" + std::to_string(state.range(0)), run, 0);
}

void floorOf(benchmark::State &state, bool fresh)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    s.prepareFloor(fresh);
    FastestRun run;
    for (auto _ : state) {
        state.PauseTiming();
        s.collectGarbage();
        state.ResumeTiming();
        run.start();
        s.runFloor();
        run.stop();
    }
    record(state, std::string(fresh ? "floor/" : "steady floor/") + std::to_string(state.range(0)), run,
           s.lineCount);
}

void floorOfFreshScreen(benchmark::State &state)
{
    floorOf(state, true);
}

void floorOfFilledScreen(benchmark::State &state)
{
    floorOf(state, false);
}

void report(const char *name, int count)
{
    const std::string n = std::to_string(count);
    const double refresh = secondsPerRun[std::string(name) + "/" + n];
    const double floor =
        secondsPerRun[std::string(name == std::string("refresh") ? "floor" : "steady floor") + "/" + n];
    std::printf("%-10s %6d rows: fastest %8.1f ms, floor %8.1f ms, ratio %.2f\n", name, count, refresh * 1e3,
                floor * 1e3, floor > 0 ? refresh / floor : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_CONTROLS_CONF", ":/qtquickcontrols2.conf");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const int font = QFontDatabase::addApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    if (font != -1)
        QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).first()));
    defaultHandler = qInstallMessageHandler(captureLine);

    const struct
    {
        const char *name;
        void (*function)(benchmark::State &);
    } benchmarks[] = {
        {"controller", controllerAlone},       {"refresh", refreshOfFreshScreen},
        {"floor", floorOfFreshScreen},         {"steady", refreshOfFilledScreen},
        {"steady floor", floorOfFilledScreen},
    };
    for (int count : {1000, 10000}) {
        const int iterations = count >= 10000 ? 5 : 15;
        for (const auto &entry : benchmarks)
            benchmark::RegisterBenchmark(entry.name, entry.function)
                ->Arg(count)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    screen.reset();

    for (int count : {1000, 10000})
        std::printf("%-10s %6d rows: fastest %8.1f ms\n", "controller", count,
                    secondsPerRun["controller/" + std::to_string(count)] * 1e3);
    for (const char *name : {"refresh", "steady"}) {
        report(name, 1000);
        report(name, 10000);
        const std::string key = std::string(name) + "/";
        const double growth = secondsPerRun[key + "10000"] / secondsPerRun[key + "1000"];
        std::printf("%-10s growth from 1,000 to 10,000 rows: x%.1f\n", name, growth);
    }
    return 0;
}
