// What a user of the ventilation screen waits for, each action against its own floor in the same
// run, in the real QML engine with the real controller and a real database:
//   cmake --build build-bench --target bench_ventilationscreen
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_ventilationscreen 2>/dev/null
// Every action is timed from its click (or call) to the moment the event loop is about to block
// again after a frame has shown the result. A floor is the cheapest way to do what the action
// must do, no cheaper and no dearer: plain QML on plain copies of the rows, its own ListView
// with the list's delegate in place of the list's (hidden while a floor runs), ending the same way.
//   refresh         updateVentilations() on a listed screen with no filter entry chosen. It must
//                   read every stored row, hand each row to QML in a signal of its own, tell the
//                   page bar the new count after each row (the bar asks for page 1 each time),
//                   put the rows into both models and show page 1 of them. Floor: the bare SELECT
//                   of the same rows, one signal per row into a QML handler that keeps the row and
//                   sends the length notice on, whose handler counts the pages and asks for page
//                   1, then both models filled in one call each under a ListView
//   refresh f2      the same with the Date filter at "All" and a device chosen: the reset of these
//                   two filters must rebuild the shown list twice from the old rows, each rebuild
//                   writing two log lines per row, emptying the selection and sending one length
//                   notice. Floor: the refresh's floor plus one plain loop per rebuild writing the
//                   same lines, one selection reset and one length notice
//   delete          the confirmed delete of one checked row (deleteVentilation(), then uncheckAll())
//                   of a date that keeps other rows, with no filter entry chosen; floor: a bare
//                   DELETE of one row, then the refresh's floor
//   delete last     the same for the only row of its date: the Date list changes, so the Date
//                   entries must be replaced and the list rebuilt once more from the new rows;
//                   floor: the delete's, a combo box given the new entries and one more loop
//   delete f2       the two deletes with the two filters above: two rebuilds from the old rows
//   delete f2 last  first; floor: the delete's (or the last one's) plus one loop each
//   filter          another device picked in the Device filter. It must write two log lines per
//                   row, empty the selection, fill the shown list with the rows that pass and send
//                   one length notice; floor: one plain loop writing the same lines and keeping
//                   the rows that pass, appended in one call, a selection reset and a notice
//   favourite       a click on the star of the first row of the last page. It must set the flag
//                   in both models and store it; floor: a bare UPDATE of the flag, the role set in
//                   both models on a row in view
//   favourite f     the same with the second device chosen in the Device filter
//   select all      a click on the header box with every row shown. It must check every row and
//                   pass every id to the controller, which writes a line for each and keeps it
//                   once; floor: a plain loop setting the role of every row and passing its id to
//                   a receiver that does the same
//   page            a click on the page button 2: the view must create one page of cards and
//                   repaint; floor: its own ListView moved to the same row
// The table compares the fastest run of each: the machine is shared, and other work only ever
// slows a run. Log lines go to standard error.
#include "bareselect.h"
#include "database.h"
#include "storeddownloads.h"
#include "talvik.h"
#include "tasksmanager.h"
#include "ventilation.h"

#include <QAbstractEventDispatcher>
#include <QDate>
#include <QDir>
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
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

// The floor's side of the controller: the rows of a refresh, one signal each, and the ids of a
// select-all, each written to the log and kept once.
class FloorController : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        QString deviceName, date, time, type, meanVolume, meanFrequency;
        bool favorite;
        QString mode;
        int id;
    };

    void sendRows()
    {
        for (const Row &r : std::as_const(rows))
            emit row(r.deviceName, r.date, r.time, r.type, r.meanVolume, r.meanFrequency, r.favorite, r.mode,
                     r.id);
    }

    std::vector<Row> rows;

signals:
    void row(QString deviceName, QString ventilationDate, QString ventilationTime, QString ventilationType,
             QString ventilationMeanVolume, QString ventilationMeanFrequency, bool ventilationIsFavorite,
             QString ventilationIsDiagnostic, int ventilationId);

public slots:
    void addVentilationId(int ventilationId)
    {
        if (selected.contains(ventilationId))
            return;
        qDebug().noquote() << QStringLiteral("ADDING VENTILATION ID: %1").arg(ventilationId);
        selected.insert(ventilationId);
        order.append(ventilationId);
    }
    void resetSelectedVentilations()
    {
        selected.clear();
        order.clear();
    }

private:
    QSet<int> selected;
    QList<int> order;
};

const QByteArray screenDocument = R"(
import QtQuick
import QtQuick.Controls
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
        readonly property int rowHeight: 60
        readonly property int perPage: 8
        property int pageCount: 1
        // The rows of the last refresh as plain arrays of plain values, so that the loops read
        // nothing through C++.
        property var rows: []
        // The rows of a refresh, kept as they come.
        property var received: []
        // The dates of the rows, each once, newest first.
        property var dates: []

        signal lengthNotice(var length, var perPage)
        signal pageAsked(var pageNumber)

        function prepare(rowList) {
            const plainRows = []
            for (let i = 0; i < rowList.length; ++i) {
                const r = rowList[i]
                plainRows.push([r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]])
            }
            rows = plainRows
            const seen = {}
            const dateList = []
            for (const r of plainRows) {
                if (seen[r[1]] === undefined) {
                    seen[r[1]] = true
                    dateList.push(r[1])
                }
            }
            dates = dateList
        }

        // The Date entries: "All" and the dates, without the newest unless `withNewest`.
        function setDateEntries(withNewest) {
            const entries = ["All"].concat(withNewest ? dates : dates.slice(1))
            if (floorDates.model && floorDates.model.length === entries.length)
                return
            floorDates.model = entries
            floorDates.currentIndex = 0
        }

        function shownRowOf(r) {
            return { "deviceName": r[0], "ventilationDate": r[1], "ventilationTime": r[2],
                     "ventilationType": r[3], "ventilationMeanVolume": r[4],
                     "ventilationMeanFrequency": r[5], "ventilationIsFavorite": r[6],
                     "ventilationIsSelected": false, "ventilationIsDiagnostic": r[7],
                     "ventilationId": r[8] }
        }

        function emptyModels() {
            shownModel.clear()
            initialModel.clear()
            received = []
        }

        function appendReceived() {
            const rowList = received
            received = []
            shownModel.append(rowList.map(function(row) {
                return { "deviceName": row.deviceName, "ventilationDate": row.ventilationDate,
                         "ventilationTime": row.ventilationTime, "ventilationType": row.ventilationType,
                         "ventilationMeanVolume": row.ventilationMeanVolume,
                         "ventilationMeanFrequency": row.ventilationMeanFrequency,
                         "ventilationIsFavorite": row.ventilationIsFavorite, "ventilationIsSelected": false,
                         "ventilationIsDiagnostic": row.ventilationIsDiagnostic,
                         "ventilationId": row.ventilationId }
            }))
            initialModel.append(rowList)
            showPage(1)
        }

        function showRowAtTop(index) {
            floorView.positionViewAtIndex(index, ListView.SnapPosition)
        }

        function showPage(pageNumber) {
            const index = (pageNumber - 1) * perPage
            if (index < 0 || index >= shownModel.count)
                return
            if (floorView.contentY === floorView.originY + index * rowHeight)
                return
            floorView.positionViewAtIndex(index, ListView.SnapPosition)
        }

        // The lines, the selection reset and the length notice of one rebuild: a row of another
        // device than `device` is left out, none when it is empty.
        function rebuildWithoutModels(device) {
            floorController.resetSelectedVentilations()
            const rowList = rows
            let shown = 0
            for (let i = 0; i < rowList.length; ++i) {
                console.log("i = " + i)
                if (device !== "" && rowList[i][0] !== device) {
                    console.log("hide index " + i)
                    continue
                }
                console.log("show index " + i)
                ++shown
            }
            lengthNotice(shown, perPage)
        }

        function filterByDevice(device) {
            floorController.resetSelectedVentilations()
            const rowList = rows
            const shown = []
            for (let i = 0; i < rowList.length; ++i) {
                console.log("i = " + i)
                const r = rowList[i]
                if (r[0] !== device) {
                    console.log("hide index " + i)
                    continue
                }
                console.log("show index " + i)
                shown.push(shownRowOf(r))
            }
            shownModel.clear()
            shownModel.append(shown)
            lengthNotice(shownModel.count, perPage)
        }

        function showEveryRow() {
            shownModel.clear()
            shownModel.append(rows.map(shownRowOf))
            showPage(1)
        }

        function selectAll() {
            const rowList = rows
            for (let i = 0; i < shownModel.count; ++i) {
                shownModel.setProperty(i, "ventilationIsSelected", true)
                floorController.addVentilationId(rowList[i][8])
            }
        }

        function deselectAll() {
            floorController.resetSelectedVentilations()
            for (let i = 0; i < shownModel.count; ++i)
                shownModel.setProperty(i, "ventilationIsSelected", false)
        }

        function setFavourite(favorite) {
            shownModel.setProperty(0, "ventilationIsFavorite", favorite)
            initialModel.setProperty(0, "ventilationIsFavorite", favorite)
        }

        onLengthNotice: function(length, perPage) {
            const pages = Math.floor(length / perPage) + (length % perPage !== 0 ? 1 : 0)
            pageCount = pages > 0 ? pages : 1
            pageAsked(1)
        }
        onPageAsked: function(pageNumber) { showPage(pageNumber) }

        Connections {
            target: floorController
            function onRow(deviceName, ventilationDate, ventilationTime, ventilationType, ventilationMeanVolume,
                           ventilationMeanFrequency, ventilationIsFavorite, ventilationIsDiagnostic,
                           ventilationId) {
                floor.received.push({ "deviceName": deviceName, "ventilationDate": ventilationDate,
                                      "ventilationTime": ventilationTime, "ventilationType": ventilationType,
                                      "ventilationMeanVolume": ventilationMeanVolume,
                                      "ventilationMeanFrequency": ventilationMeanFrequency,
                                      "ventilationIsFavorite": ventilationIsFavorite,
                                      "ventilationIsDiagnostic": ventilationIsDiagnostic,
                                      "ventilationId": ventilationId })
                floor.lengthNotice(floor.received.length, floor.perPage)
            }
        }

        ListModel { id: shownModel }
        ListModel { id: initialModel }

        ComboBox {
            id: floorDates
            visible: false
            width: 150
            font.pointSize: 11
            currentIndex: -1
        }
    }

    // Placed over the list's view while a floor runs; the list's view is hidden then.
    ListView {
        id: floorView
        objectName: "floorView"
        visible: false
        z: 1
        clip: true
        interactive: false
        currentIndex: 0
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightFollowsCurrentItem: true
        model: shownModel
        delegate: VentilationCard {
            width: floorView.width
            height: floor.rowHeight
            tileParity: index % 2
            deviceName: model.deviceName
            ventilationDate: model.ventilationDate
            ventilationTime: model.ventilationTime
            ventilationType: model.ventilationType
            ventilationMeanVolume: model.ventilationMeanVolume
            ventilationMeanFrequency: model.ventilationMeanFrequency
            ventilationIsFavorite: model.ventilationIsFavorite
            ventilationIsDiagnostic: model.ventilationIsDiagnostic
            ventilationIsSelected: model.ventilationIsSelected
            ventilationId: model.ventilationId
            lstvModel: shownModel
            listId: index
        }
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

// With --databases=FOLDER, each database filled is kept there and later runs start from a copy
// of it: the fill of 50,000 rows takes longer than the run, and two builds then time the same file.
QString keptDatabasesFolder;

// A database of `count` stored ventilations, the controller on it and the screen in a window,
// listed once as at start-up.
class ScreenUnderTest
{
public:
    ScreenUnderTest(StoredDownloads::Kind kind, int count) : count(count), downloads(kind, count)
    {
        const QString path = folder.filePath("brindock.db");
        const QString kept = keptDatabasesFolder.isEmpty()
                                 ? QString()
                                 : QDir(keptDatabasesFolder)
                                       .filePath(QStringLiteral("%1-%2.db")
                                                     .arg(QLatin1String(StoredDownloads::nameOf(kind)))
                                                     .arg(count));
        const bool copied = !kept.isEmpty() && QFile::copy(kept, path);
        manager = std::make_unique<TasksManager>(nullptr, &talvik, &database, path);
        database.init(path);
        if (!copied) {
            downloads.store(&database);
            if (!kept.isEmpty())
                QFile::copy(path, kept);
        }
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(":/");
        engine->rootContext()->setContextProperty("talvik", &talvik);
        engine->rootContext()->setContextProperty("dokManager", manager.get());
        engine->rootContext()->setContextProperty("floorController", &floorController);
        engine->loadData(screenDocument);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        floor = window->findChild<QObject *>("floor");
        listView = window->findChild<QQuickItem *>("listView");
        floorView = window->findChild<QQuickItem *>("floorView");
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { frameShown = true; }, Qt::DirectConnection);
        waitUntilIdle();
        manager->updateVentilations();
        waitUntilIdle();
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

    // A refresh that finds the same dates and devices leaves every filter with no entry chosen;
    // the first after a change of the lists leaves their filters at "All".
    void chooseNothing()
    {
        refresh();
        refresh();
        waitUntilIdle();
    }

    void refresh() { manager->updateVentilations(); }

    void confirmDelete() { QMetaObject::invokeMethod(window, "confirmDelete"); }

    // The series' ventilation `index` stored again, as a download of its own from its device.
    void storeRecord(int index) { downloads.storeAgain(&database, index); }

    // Checks the row `offset` of the page in view, which must show the series' ventilation `index`.
    void checkRowOfRecord(int offset, int index)
    {
        QQuickItem *card = cardInView(offset);
        const QString start = card ? card->property("ventilationDate").toString() + ' ' +
                                         card->property("ventilationTime").toString()
                                   : QString();
        if (start != downloads.shownStartOf(index)) {
            std::fprintf(stderr, "bench: row %d shows %s, not the ventilation %d\n", offset,
                         qPrintable(start), index);
            std::abort();
        }
        click(childNamed(card, "rowCheckBox"));
        waitUntilIdle();
    }

    // The floor's view over the list's, the list's hidden; the rows of the last refresh handed to
    // the floor the first time.
    void showFloor(bool shown)
    {
        if (shown && floorController.rows.empty())
            prepareFloor();
        floorView->setPosition(listView->mapToScene(QPointF(0, 0)));
        floorView->setSize(listView->size());
        floorView->setVisible(shown);
        listView->setVisible(!shown);
        waitUntilIdle();
    }

    void floorOfRefresh()
    {
        QElapsedTimer timer;
        timer.start();
        readEveryStoredRow();
        fastestSelect = std::min(fastestSelect, double(timer.nsecsElapsed()) / 1e9);
        QMetaObject::invokeMethod(floor, "emptyModels");
        floorController.sendRows();
        QMetaObject::invokeMethod(floor, "appendReceived");
    }

    // The rebuild of the shown list from the rows of a refresh, without its model work; a row of
    // another device than `device` is left out, none when it is empty.
    void floorOfRebuild(const QString &device)
    {
        QMetaObject::invokeMethod(floor, "rebuildWithoutModels", Q_ARG(QVariant, device));
    }

    void floorOfDateEntries(bool withNewest)
    {
        QMetaObject::invokeMethod(floor, "setDateEntries", Q_ARG(QVariant, withNewest));
    }

    // The newest stored row deleted.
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

    void floorShowsEveryRow() { QMetaObject::invokeMethod(floor, "showEveryRow"); }

    void floorOfSelectAll() { QMetaObject::invokeMethod(floor, "selectAll"); }

    void floorDeselectsAll() { QMetaObject::invokeMethod(floor, "deselectAll"); }

    void floorShowsRow(int index)
    {
        QMetaObject::invokeMethod(floor, "showRowAtTop", Q_ARG(QVariant, index));
    }

    void collectGarbage() { engine->collectGarbage(); }

    const int count;
    const StoredDownloads downloads;
    double fastestSelect = 1e9;
    // The device of the first row, the one the usual filters choose, and of the second row.
    QString firstDevice;
    QString secondDevice;

private:
    // The rows of a refresh as the controller emits them, to the floor's controller and to QML.
    void prepareFloor()
    {
        QVariantList rows;
        const auto connection = QObject::connect(
            manager.get(), &TasksManager::addVentilationToQMLTree, manager.get(),
            [&](const QString &device, const QString &date, const QString &time, const QString &type,
                const QString &volume, const QString &frequency, bool favorite, const QString &mode, int id) {
                rows.append(
                    QVariant(QVariantList{device, date, time, type, volume, frequency, favorite, mode, id}));
                floorController.rows.push_back(
                    {device, date, time, type, volume, frequency, favorite, mode, id});
            });
        refresh();
        QObject::disconnect(connection);
        waitUntilIdle();
        QMetaObject::invokeMethod(floor, "prepare", Q_ARG(QVariant, QVariant(rows)));
        floorOfRefresh();
        firstDevice = rows.isEmpty() ? QString() : rows.first().toList().first().toString();
        secondDevice = rows.size() < 2 ? QString() : rows.at(1).toList().first().toString();
    }

    QTemporaryDir folder;
    Database database;
    Talvik talvik;
    FloorController floorController;
    std::unique_ptr<TasksManager> manager;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QObject *floor = nullptr;
    QQuickItem *listView = nullptr;
    QQuickItem *floorView = nullptr;
    std::atomic<bool> frameShown{false};
};

std::unique_ptr<ScreenUnderTest> screen;

// The screen on the database of the benchmark's arguments: the number of rows, the kind of
// downloads they were stored in.
ScreenUnderTest &screenOf(const benchmark::State &state)
{
    const int count = int(state.range(0));
    const auto kind = StoredDownloads::Kind(state.range(1));
    if (!screen || screen->count != count || screen->downloads.kind != kind) {
        screen.reset();
        screen = std::make_unique<ScreenUnderTest>(kind, count);
    }
    return *screen;
}

// "database/name/rows", the key of a figure.
std::string keyOf(StoredDownloads::Kind kind, const std::string &name, int count)
{
    return std::string(StoredDownloads::nameOf(kind)) + "/" + name + "/" + std::to_string(count);
}

std::string keyOf(const benchmark::State &state, const std::string &name)
{
    return keyOf(StoredDownloads::Kind(state.range(1)), name, int(state.range(0)));
}

// The fastest run of each benchmark and the resident set after the refreshes.
std::map<std::string, double> secondsPerRun;
std::map<std::string, long> residentAfterRefresh;

// One run of `action` until the event loop is idle again, in seconds; a function of its own, so
// that callgrind can count the timed part alone (--toggle-collect='*timedRun*').
Q_NEVER_INLINE double timedRun(ScreenUnderTest &s, const std::function<void(int)> &action, int run)
{
    QElapsedTimer timer;
    timer.start();
    action(run);
    s.waitUntilIdle();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs `untimed` (the start state), then times `action` until the event loop is idle again; keeps
// the fastest run.
void timeAction(benchmark::State &state, const std::string &name, const std::function<void(int)> &untimed,
                const std::function<void(int)> &action)
{
    ScreenUnderTest &s = screenOf(state);
    double fastest = 1e9;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        untimed(run);
        s.collectGarbage();
        state.ResumeTiming();
        fastest = std::min(fastest, timedRun(s, action, run));
        ++run;
    }
    secondsPerRun[keyOf(state, name)] = fastest;
    state.counters["fastest_ms"] = fastest * 1e3;
    state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
}

// The same with the floor's view in place of the list's.
void timeFloor(benchmark::State &state, const std::string &name, const std::function<void(int)> &untimed,
               const std::function<void(int)> &action)
{
    ScreenUnderTest &s = screenOf(state);
    s.showFloor(true);
    timeAction(state, name, untimed, action);
    s.showFloor(false);
}

void nothing(int) {}

// Read before the floor has any row.
void refresh(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "refresh", [&](int) { s.chooseNothing(); }, [&](int) { s.refresh(); });
    residentAfterRefresh[keyOf(state, "refresh")] = residentKilobytes();
}

void refreshWithTwoFilters(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "refresh f2", [&](int) { s.chooseUsualFilters(); }, [&](int) { s.refresh(); });
}

void refreshFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(state, "refresh floor", nothing, [&](int) { s.floorOfRefresh(); });
    secondsPerRun[keyOf(state, "select")] = s.fastestSelect;
}

void refreshWithTwoFiltersFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(state, "refresh f2 floor", nothing, [&](int) {
        s.floorOfRebuild(s.firstDevice);
        s.floorOfRebuild(QString());
        s.floorOfRefresh();
    });
}

void filterChange(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "filter", [&](int run) { s.chooseEntry("comboBoxDeviceFilter", run % 2 == 0 ? 1 : 2); },
        [&](int run) { s.chooseEntry("comboBoxDeviceFilter", run % 2 == 0 ? 2 : 1); });
    s.clearFilters();
}

void filterFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(
        state, "filter floor", [&](int run) { s.floorOfFilter(run % 2 != 0); },
        [&](int run) { s.floorOfFilter(run % 2 == 0); });
}

void favouriteClick(benchmark::State &state, const std::string &name, bool deviceChosen)
{
    ScreenUnderTest &s = screenOf(state);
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
    ScreenUnderTest &s = screenOf(state);
    timeFloor(state, "favourite floor", nothing, [&](int run) { s.floorOfFavourite(run % 2 == 0); });
}

void selectAll(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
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
    ScreenUnderTest &s = screenOf(state);
    s.showFloor(true);
    s.floorShowsEveryRow();
    timeAction(
        state, "select all floor", [&](int) { s.floorDeselectsAll(); }, [&](int) { s.floorOfSelectAll(); });
    s.showFloor(false);
}

void pageChange(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    timeAction(
        state, "page",
        [&](int) {
            s.click(s.item("buttonBegining1"));
            s.waitUntilIdle();
        },
        [&](int) { s.click(s.item("button2")); });
}

void pageFloor(benchmark::State &state)
{
    ScreenUnderTest &s = screenOf(state);
    s.showFloor(true);
    s.floorShowsEveryRow();
    timeAction(
        state, "page floor",
        [&](int) {
            s.floorShowsRow(0);
            s.waitUntilIdle();
        },
        [&](int) { s.floorShowsRow(8); });
    s.showFloor(false);
}

// The row deleted: the newest ventilation, the only one of its date, or the one after it, whose
// date keeps two more. It is stored again before the next run, and the list refreshed.
void deleteOneRow(benchmark::State &state, const std::string &name, bool twoFilters, bool lastOfDate)
{
    ScreenUnderTest &s = screenOf(state);
    const int offset = lastOfDate ? 0 : 1;
    const int record = s.count - 1 - offset;
    timeAction(
        state, name,
        [&](int run) {
            if (run > 0)
                s.storeRecord(record);
            s.chooseNothing();
            if (twoFilters)
                s.chooseUsualFilters();
            s.checkRowOfRecord(offset, record);
        },
        [&](int) { s.confirmDelete(); });
    s.storeRecord(record);
    s.chooseNothing();
}

void deleteOneRow(benchmark::State &state)
{
    deleteOneRow(state, "delete", false, false);
}

void deleteLastOfDate(benchmark::State &state)
{
    deleteOneRow(state, "delete last", false, true);
}

void deleteOneRowWithTwoFilters(benchmark::State &state)
{
    deleteOneRow(state, "delete f2", true, false);
}

void deleteLastOfDateWithTwoFilters(benchmark::State &state)
{
    deleteOneRow(state, "delete f2 last", true, true);
}

// `rebuilds` of the shown list besides the refresh: the first leaves out the other device's rows
// when `filtered`; with `lastOfDate` one more, and the Date entries replaced by the dates but the
// newest. The row deleted is the series' next ventilation, stored just before.
void deleteFloor(benchmark::State &state, const std::string &name, int rebuilds, bool filtered,
                 bool lastOfDate)
{
    ScreenUnderTest &s = screenOf(state);
    timeFloor(
        state, name,
        [&](int) {
            s.storeRecord(s.count);
            s.floorOfDateEntries(true);
        },
        [&](int) {
            for (int i = 0; i < rebuilds; ++i)
                s.floorOfRebuild(filtered && i == 0 ? s.firstDevice : QString());
            s.floorOfDelete();
            if (lastOfDate) {
                s.floorOfDateEntries(false);
                s.floorOfRebuild(QString());
            }
        });
}

void deleteFloor(benchmark::State &state)
{
    deleteFloor(state, "delete floor", 0, false, false);
}

void deleteLastOfDateFloor(benchmark::State &state)
{
    deleteFloor(state, "delete last floor", 0, false, true);
}

void deleteWithTwoFiltersFloor(benchmark::State &state)
{
    deleteFloor(state, "delete f2 floor", 2, true, false);
}

void deleteLastOfDateWithTwoFiltersFloor(benchmark::State &state)
{
    deleteFloor(state, "delete f2 last floor", 2, true, true);
}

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
    const struct
    {
        const char *name;
        void (*function)(benchmark::State &);
    } benchmarks[] = {
        {"refresh", refresh},
        {"refresh floor", refreshFloor},
        {"refresh f2", refreshWithTwoFilters},
        {"refresh f2 floor", refreshWithTwoFiltersFloor},
        {"filter", filterChange},
        {"filter floor", filterFloor},
        {"favourite", favouriteClick},
        {"favourite f", favouriteClickWithDeviceChosen},
        {"favourite floor", favouriteFloor},
        {"select all", selectAll},
        {"select all floor", selectAllFloor},
        {"page", pageChange},
        {"page floor", pageFloor},
        {"delete", deleteOneRow},
        {"delete floor", deleteFloor},
        {"delete last", deleteLastOfDate},
        {"delete last floor", deleteLastOfDateFloor},
        {"delete f2", deleteOneRowWithTwoFilters},
        {"delete f2 floor", deleteWithTwoFiltersFloor},
        {"delete f2 last", deleteLastOfDateWithTwoFilters},
        {"delete f2 last floor", deleteLastOfDateWithTwoFiltersFloor},
    };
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
    screen.reset();
    for (const auto &[kind, counts] : databases)
        printTable(kind, counts);
    return 0;
}

#include "bench_ventilationscreen.moc"
