// What a user of the ventilation screen waits for, each action against its own floor in the same
// run, in the real QML engine with the real controller and a real database:
//   cmake --build build-bench --target bench_ventilationscreen
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_ventilationscreen 2>/dev/null
// Every action is timed from its click (or call) to the moment the event loop is about to block
// again after a frame has shown the result. Its floor ends the same way:
//   refresh      updateVentilations() on a listed screen with no filter entry chosen; floor: the
//                bare SELECT of the same rows and a plain QML loop appending the same rows to two
//                ListModels
//   refresh f2   the same with the Date filter at "All" and a device chosen: the reset of these
//                two filters rebuilds the shown list twice from the old rows before the new ones
//                come in
//   delete       the confirmed delete of one checked row (deleteVentilation(), then uncheckAll()),
//   delete f2    with no filter entry chosen, or with the two above; floor: a bare DELETE of one
//                row, then the refresh's floor
//   filter       another device picked in the Device filter; floor: one plain QML loop over the
//                rows writing the same two log lines per row and appending the rows that pass
//   favourite    a click on the star of the first row of the last page; floor: a bare UPDATE of
//                the flag and a frame of the unchanged window
//   favourite f  the same with the second device chosen in the Device filter
//   select all   a click on the header box; floor: a plain QML loop setting the role of every
//                row and writing the controller's line for each id
//   page         a click on the page button 2; floor: a frame of the unchanged window
// The table compares the fastest run of each: the machine is shared, and other work only ever
// slows a run. Log lines go to standard error.
#include "bareselect.h"
#include "database.h"
#include "storedventilations.h"
#include "talvik.h"
#include "tasksmanager.h"
#include "ventilation.h"

#include <QAbstractEventDispatcher>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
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
    // What the main window does once the user has confirmed a delete.
    function confirmDelete() {
        dokManager.deleteVentilation()
        window.uncheckAll()
    }
    width: 1024
    height: 800
    visible: true

    VentilationsView {
        objectName: "screen"
    }

    Item {
        id: floor
        objectName: "floor"
        property var rows: []

        // Plain JS arrays of plain values, so that the loops read nothing through C++.
        function prepare(rowList) {
            const plainRows = []
            for (let i = 0; i < rowList.length; ++i) {
                const r = rowList[i]
                plainRows.push([r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]])
            }
            rows = plainRows
        }

        function appendToBothModels() {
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
        }

        function filterByDevice(device) {
            first.clear()
            const rowList = rows
            for (let i = 0; i < rowList.length; ++i) {
                console.log("i = " + i)
                const r = rowList[i]
                if (r[0] !== device) {
                    console.log("hide index " + i)
                    continue
                }
                console.log("show index " + i)
                first.append({ "deviceName": r[0], "ventilationDate": r[1], "ventilationTime": r[2],
                               "ventilationType": r[3], "ventilationMeanVolume": r[4],
                               "ventilationMeanFrequency": r[5], "ventilationIsFavorite": r[6],
                               "ventilationIsSelected": false, "ventilationIsDiagnostic": r[7],
                               "ventilationId": r[8] })
            }
        }

        function selectAll() {
            for (let i = 0; i < first.count; ++i) {
                first.setProperty(i, "ventilationIsSelected", true)
                console.log("ADDING VENTILATION ID: " + rows[i][8])
            }
        }

        function setFavourite(favorite) {
            first.setProperty(first.count - 1, "ventilationIsFavorite", favorite)
            second.setProperty(second.count - 1, "ventilationIsFavorite", favorite)
        }

        ListModel { id: first }
        ListModel { id: second }
    }
}
)";

// The first `count` ventilations of the stored series (one cycle each, three a day from
// 1 January 2020 on), stored as downloads of ten, the downloads alternately from the devices
// "00012345" and "00067890". Each stored row joins the dump of its download, as in a clinic's
// database.
void storeDownloads(Database *database, int count)
{
    constexpr int perDownload = 10;
    for (int start = 0; start < count; start += perDownload) {
        QByteArray dump;
        for (int i = start; i < std::min(count, start + perDownload); ++i)
            dump += seriesRecord(i);
        createVentilations(dump, database, (start / perDownload) % 2 == 0 ? "00012345" : "00067890");
    }
}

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

// A database of `count` stored ventilations, the controller on it and the screen in a window,
// listed once as at start-up.
class ScreenUnderTest
{
public:
    explicit ScreenUnderTest(int count) : count(count)
    {
        manager = std::make_unique<TasksManager>(nullptr, &talvik, &database, folder.filePath("brindock.db"));
        database.init(folder.filePath("brindock.db"));
        storeDownloads(&database, count);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(":/");
        engine->rootContext()->setContextProperty("talvik", &talvik);
        engine->rootContext()->setContextProperty("dokManager", manager.get());
        engine->loadData(screenDocument);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        floor = window->findChild<QObject *>("floor");
        listView = window->findChild<QQuickItem *>("listView");
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { frameShown = true; }, Qt::DirectConnection);
        waitUntilIdle();
        manager->updateVentilations();
        waitUntilIdle();
        prepareFloor();
    }
    ~ScreenUnderTest()
    {
        engine.reset();
        manager.reset();
        database.close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    // After a frame has been shown, the first moment the event loop would wait for events.
    void waitUntilIdle()
    {
        frameShown = false;
        window->update();
        QEventLoop loop;
        const auto connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                                 &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
                                                     if (frameShown)
                                                         loop.quit();
                                                 });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
    }

    QQuickItem *item(const char *name) const { return window->findChild<QQuickItem *>(name); }

    QQuickItem *cardInView(int offset) const
    {
        QQuickItem *card = nullptr;
        const double top =
            listView->property("contentY").toDouble() - listView->property("originY").toDouble();
        const int index = int(top / 60.0 + 0.5) + offset;
        QMetaObject::invokeMethod(listView, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card),
                                  Q_ARG(int, index));
        return card;
    }

    static QQuickItem *childNamed(QQuickItem *parent, const char *name)
    {
        return parent ? parent->findChild<QQuickItem *>(name) : nullptr;
    }

    // A real mouse click in the middle of the item.
    void click(QQuickItem *target)
    {
        if (!target) {
            std::fprintf(stderr, "bench: no item to click\n");
            std::abort();
        }
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void chooseEntry(const char *comboBox, int index) { item(comboBox)->setProperty("currentIndex", index); }

    // The filters a user is likely to have left: every date, one device.
    void chooseUsualFilters()
    {
        chooseEntry("comboBoxDateFilter", 0);
        chooseEntry("comboBoxDeviceFilter", 1);
        waitUntilIdle();
    }

    void clearFilters()
    {
        chooseEntry("comboBoxDeviceFilter", 0);
        waitUntilIdle();
    }

    // A refresh that finds the same dates and devices leaves every filter with no entry chosen.
    void chooseNothing()
    {
        refresh();
        waitUntilIdle();
    }

    void refresh() { manager->updateVentilations(); }

    void confirmDelete() { QMetaObject::invokeMethod(window, "confirmDelete"); }

    // The rows of the last refresh, as the controller emits them, handed to the floor.
    void prepareFloor()
    {
        QVariantList rows;
        const auto connection =
            QObject::connect(manager.get(), &TasksManager::addVentilationToQMLTree, manager.get(),
                             [&rows](const QString &device, const QString &date, const QString &time,
                                     const QString &type, const QString &volume, const QString &frequency,
                                     bool favorite, const QString &mode, int id) {
                                 rows.append(QVariant(QVariantList{device, date, time, type, volume,
                                                                   frequency, favorite, mode, id}));
                             });
        refresh();
        QObject::disconnect(connection);
        waitUntilIdle();
        QMetaObject::invokeMethod(floor, "prepare", Q_ARG(QVariant, QVariant(rows)));
        QMetaObject::invokeMethod(floor, "appendToBothModels");
        firstDevice = rows.isEmpty() ? QString() : rows.first().toList().first().toString();
        secondDevice = rows.size() < 2 ? QString() : rows.at(1).toList().first().toString();
    }

    void floorOfRefresh()
    {
        QElapsedTimer timer;
        timer.start();
        readEveryStoredRow();
        fastestSelect = std::min(fastestSelect, double(timer.nsecsElapsed()) / 1e9);
        QMetaObject::invokeMethod(floor, "appendToBothModels");
    }

    void floorOfDelete()
    {
        QSqlQuery query;
        query.exec(QStringLiteral("DELETE FROM ventilations WHERE id = (SELECT MAX(id) FROM ventilations)"));
        floorOfRefresh();
    }

    void floorOfFilter(bool second)
    {
        QMetaObject::invokeMethod(floor, "filterByDevice",
                                  Q_ARG(QVariant, second ? secondDevice : firstDevice));
    }

    void floorOfFavourite(bool favorite)
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("UPDATE ventilations SET favorite = :favorite WHERE id = :id"));
        query.bindValue(QStringLiteral(":favorite"), favorite ? 1 : 0);
        query.bindValue(QStringLiteral(":id"), 1);
        query.exec();
        QMetaObject::invokeMethod(floor, "setFavourite", Q_ARG(QVariant, favorite));
    }

    void floorOfSelectAll() { QMetaObject::invokeMethod(floor, "selectAll"); }

    void collectGarbage() { engine->collectGarbage(); }

    const int count;
    double fastestSelect = 1e9;

private:
    QTemporaryDir folder;
    Database database;
    Talvik talvik;
    std::unique_ptr<TasksManager> manager;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QObject *floor = nullptr;
    QQuickItem *listView = nullptr;
    std::atomic<bool> frameShown{false};
    QString firstDevice;
    QString secondDevice;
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

// The fastest run of each benchmark and the resident set after it.
std::map<std::string, double> secondsPerRun;
std::map<int, long> residentAfterRefresh;

// Runs `untimed` (the start state), then times `action` until the event loop is idle again; keeps
// the fastest run.
void timeAction(benchmark::State &state, const std::string &name, const std::function<void(int)> &untimed,
                const std::function<void(int)> &action)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    double fastest = 1e9;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        untimed(run);
        s.collectGarbage();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        action(run);
        s.waitUntilIdle();
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e9);
        ++run;
    }
    const std::string key = name + "/" + std::to_string(state.range(0));
    secondsPerRun[key] = fastest;
    state.counters["fastest_ms"] = fastest * 1e3;
    state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
}

void nothing(int) {}

void refresh(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(
        state, "refresh", [&](int) { s.chooseNothing(); }, [&](int) { s.refresh(); });
    residentAfterRefresh[int(state.range(0))] = residentKilobytes();
}

void refreshWithTwoFilters(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(
        state, "refresh f2", [&](int) { s.chooseUsualFilters(); }, [&](int) { s.refresh(); });
}

void refreshFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(state, "refresh floor", nothing, [&](int) { s.floorOfRefresh(); });
    secondsPerRun["select/" + std::to_string(state.range(0))] = s.fastestSelect;
}

void filterChange(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(
        state, "filter", [&](int run) { s.chooseEntry("comboBoxDeviceFilter", run % 2 == 0 ? 1 : 2); },
        [&](int run) { s.chooseEntry("comboBoxDeviceFilter", run % 2 == 0 ? 2 : 1); });
    s.clearFilters();
}

void filterFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(state, "filter floor", nothing, [&](int run) { s.floorOfFilter(run % 2 == 0); });
}

void favouriteClick(benchmark::State &state, const std::string &name, bool deviceChosen)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    if (deviceChosen)
        s.chooseEntry("comboBoxDeviceFilter", 2);
    s.click(s.item("buttonEnd"));
    s.waitUntilIdle();
    timeAction(state, name, nothing,
               [&](int) { s.click(ScreenUnderTest::childNamed(s.cardInView(0), "starImage")); });
    if (deviceChosen)
        s.clearFilters();
    s.click(s.item("buttonBegining1"));
    s.waitUntilIdle();
}

void favouriteClick(benchmark::State &state)
{
    favouriteClick(state, "favourite", false);
}

void favouriteClickWithDeviceChosen(benchmark::State &state)
{
    favouriteClick(state, "favourite f", true);
}

void favouriteFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(state, "favourite floor", nothing, [&](int run) { s.floorOfFavourite(run % 2 == 0); });
}

void selectAll(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(
        state, "select all",
        [&](int run) {
            if (run > 0) {
                s.click(s.item("selectAllBox"));
                s.waitUntilIdle();
            }
        },
        [&](int) { s.click(s.item("selectAllBox")); });
    s.click(s.item("selectAllBox"));
    s.waitUntilIdle();
}

void selectAllFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(state, "select all floor", nothing, [&](int) { s.floorOfSelectAll(); });
}

void pageChange(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(
        state, "page",
        [&](int) {
            s.click(s.item("buttonBegining1"));
            s.waitUntilIdle();
        },
        [&](int) { s.click(s.item("button2")); });
}

void unchangedFrame(benchmark::State &state)
{
    timeAction(state, "frame", nothing, nothing);
}

void deleteOneRow(benchmark::State &state, const std::string &name, bool twoFilters)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(
        state, name,
        [&](int) {
            if (twoFilters)
                s.chooseUsualFilters();
            else
                s.chooseNothing();
            s.click(ScreenUnderTest::childNamed(s.cardInView(0), "rowCheckBox"));
            s.waitUntilIdle();
        },
        [&](int) { s.confirmDelete(); });
}

void deleteOneRow(benchmark::State &state)
{
    deleteOneRow(state, "delete", false);
}

void deleteOneRowWithTwoFilters(benchmark::State &state)
{
    deleteOneRow(state, "delete f2", true);
}

void deleteFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(int(state.range(0)));
    timeAction(state, "delete floor", nothing, [&](int) { s.floorOfDelete(); });
}

double fastest(const std::string &name, int count)
{
    return secondsPerRun[name + "/" + std::to_string(count)];
}

void printTable()
{
    const struct
    {
        const char *action;
        const char *floor;
    } rows[] = {
        {"refresh", "refresh floor"},
        {"refresh f2", "refresh floor"},
        {"delete", "delete floor"},
        {"delete f2", "delete floor"},
        {"filter", "filter floor"},
        {"favourite", "favourite floor"},
        {"favourite f", "favourite floor"},
        {"select all", "select all floor"},
        {"page", "frame"},
    };
    std::printf("\n%-11s %6s %11s %11s %7s %11s %8s\n", "action", "rows", "fastest ms", "floor ms", "ratio",
                "beyond ms", "growth");
    for (const auto &row : rows) {
        for (int count : {1000, 10000}) {
            const double action = fastest(row.action, count);
            const double floor = fastest(row.floor, count);
            if (action <= 0 || floor <= 0)
                continue;
            std::printf("%-11s %6d %11.1f %11.1f %7.2f %11.1f", row.action, count, action * 1e3, floor * 1e3,
                        floor > 0 ? action / floor : 0.0, (action - floor) * 1e3);
            if (count == 10000 && fastest(row.action, 1000) > 0)
                std::printf(" %7.1fx", action / fastest(row.action, 1000));
            std::printf("\n");
        }
    }
    for (int count : {1000, 10000})
        std::printf("refresh floor at %d rows: %.1f ms of it the bare SELECT\n", count,
                    fastest("select", count) * 1e3);
    std::printf("resident set after the refreshes: %.0f MB at 1,000 rows, %.0f MB at 10,000 rows\n",
                double(residentAfterRefresh[1000]) / 1024.0, double(residentAfterRefresh[10000]) / 1024.0);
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

    // The delete comes last: each of its runs takes one row away.
    const struct
    {
        const char *name;
        void (*function)(benchmark::State &);
    } benchmarks[] = {
        {"refresh", refresh},
        {"refresh f2", refreshWithTwoFilters},
        {"refresh floor", refreshFloor},
        {"filter", filterChange},
        {"filter floor", filterFloor},
        {"favourite", favouriteClick},
        {"favourite f", favouriteClickWithDeviceChosen},
        {"favourite floor", favouriteFloor},
        {"select all", selectAll},
        {"select all floor", selectAllFloor},
        {"page", pageChange},
        {"frame", unchangedFrame},
        {"delete", deleteOneRow},
        {"delete f2", deleteOneRowWithTwoFilters},
        {"delete floor", deleteFloor},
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
    printTable();
    return 0;
}
