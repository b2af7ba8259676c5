// What a user of the ventilation screen waits for, each action against its own floor in the same
// run, in the real QML engine with the real controller and a real database:
//   cmake --build build-bench --target bench_ventilationscreen
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_ventilationscreen 2>/dev/null
// Every action is timed from its click (or call) to the moment the event loop is about to block
// again after a frame has shown the result. A floor is the cheapest way to do what the action
// must do, no cheaper and no dearer: plain QML on plain copies of the rows, its own ListView
// with the list's delegate in place of the list's (hidden while a floor runs), ending the same way.
// Each feature's actions and their floors are in a file of their own (screen_*.cpp), what they
// share in screenbench.h, the screen and its floors in ScreenWithFloors.qml.
// The table compares the fastest run of each: the machine is shared, and other work only ever
// slows a run. Log lines go to standard error.

#include "screenbench.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

double fastest(StoredDownloads::Kind kind, const std::string &name, int count)
{
    const auto found = secondsPerRun.find(keyOf(kind, name, count));
    return found == secondsPerRun.end() ? 0.0 : found->second;
}

// One table per database of the run; the growth is from the size above.
void printTable(StoredDownloads::Kind kind, const std::vector<int> &counts)
{
    const char *actions[] = {"refresh",     "refresh f2",     "delete", "delete last",
                             "delete f2",   "delete f2 last", "filter", "favourite",
                             "favourite f", "select all",     "page"};
    // The favourite's floor serves both stars.
    const auto floorOf = [](const std::string &action) {
        return action == "favourite f" ? std::string("favourite floor") : action + " floor";
    };
    std::printf("\n%s\n%-14s %6s %11s %11s %7s %11s %8s\n",
                kind == StoredDownloads::TenShort ? "downloads of 10 one-cycle records from 2 devices"
                                                  : "downloads of 40 records of 53 cycles from 4 devices",
                "action", "rows", "fastest ms", "floor ms", "ratio", "beyond ms", "growth");
    for (const char *action : actions) {
        for (size_t i = 0; i < counts.size(); ++i) {
            const double time = fastest(kind, action, counts[i]);
            const double floor = fastest(kind, floorOf(action), counts[i]);
            if (time <= 0 || floor <= 0)
                continue;
            std::printf("%-14s %6d %11.1f %11.1f %7.2f %11.1f", action, counts[i], time * 1e3, floor * 1e3,
                        time / floor, (time - floor) * 1e3);
            if (i > 0 && fastest(kind, action, counts[i - 1]) > 0)
                std::printf(" %7.1fx", time / fastest(kind, action, counts[i - 1]));
            std::printf("\n");
        }
    }
    for (int count : counts) {
        if (fastest(kind, "select", count) <= 0)
            continue;
        std::printf("at %d rows: %.1f ms of the refresh floor the bare SELECT; resident set after the "
                    "refreshes %.0f MB\n",
                    count, fastest(kind, "select", count) * 1e3,
                    double(residentAfterRefresh[keyOf(kind, "refresh", count)]) / 1024.0);
    }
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

    // Each action next to its floor; the refresh first, for the resident set before the floor has
    // rows.
    std::vector<ScreenBenchmark> benchmarks;
    for (const auto *feature : {&refreshBenchmarks, &filterBenchmarks, &favouriteBenchmarks,
                                &selectAllBenchmarks, &pageBenchmarks, &deleteBenchmarks})
        benchmarks.insert(benchmarks.end(), feature->begin(), feature->end());
    // The usual run: both databases at 1,000 and 10,000 rows. With --long (a run of its own, by
    // hand): the 40-record downloads at 10,000 and 50,000 rows.
    bool longRun = false;
    for (int i = 1; i < argc;) {
        const QByteArray argument(argv[i]);
        if (argument == "--long")
            longRun = true;
        else if (argument.startsWith("--databases="))
            keptDatabasesFolder = QString::fromLocal8Bit(argument.mid(int(std::strlen("--databases="))));
        else {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    const std::vector<std::pair<StoredDownloads::Kind, std::vector<int>>> databases =
        longRun
            ? std::vector<std::pair<StoredDownloads::Kind, std::vector<int>>>{{StoredDownloads::FortyFull,
                                                                               {10000, 50000}}}
            : std::vector<std::pair<StoredDownloads::Kind, std::vector<int>>>{
                  {StoredDownloads::TenShort, {1000, 10000}}, {StoredDownloads::FortyFull, {1000, 10000}}};
    for (const auto &[kind, counts] : databases) {
        for (int count : counts) {
            const int iterations = count >= 50000 ? 3 : count >= 10000 ? 7 : 15;
            for (const auto &entry : benchmarks)
                benchmark::RegisterBenchmark(
                    (std::string(StoredDownloads::nameOf(kind)) + "/" + entry.name).c_str(), entry.function)
                    ->Args({count, kind})
                    ->Iterations(iterations)
                    ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeScreen();
    for (const auto &[kind, counts] : databases)
        printTable(kind, counts);
    return 0;
}
