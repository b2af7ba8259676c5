#pragma once

// What the screen benchmark's features share: the screen on a stored database with its floors
// beside it (ScreenWithFloors.qml), the timing of an action or a floor, and the figures kept for
// the tables.

#include "database.h"
#include "storeddownloads.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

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

// A database of `count` stored ventilations, the controller on it and the screen in a window,
// listed once as at start-up.
class ScreenUnderTest
{
public:
    ScreenUnderTest(StoredDownloads::Kind kind, int count);
    ~ScreenUnderTest();

    // After a frame has been shown, the first moment the event loop would wait for events.
    void waitUntilIdle();

    QQuickItem *item(const char *name) const;
    QQuickItem *cardInView(int offset) const;
    static QQuickItem *childNamed(QQuickItem *parent, const char *name);

    // A real mouse click in the middle of the item.
    void click(QQuickItem *target);

    void chooseEntry(const char *comboBox, int index);
    // The filters a user is likely to have left: every date, one device.
    void chooseUsualFilters();
    void clearFilters();
    // A refresh that finds the same dates and devices leaves every filter with no entry chosen;
    // the first after a change of the lists leaves their filters at "All".
    void chooseNothing();

    void refresh() { manager->updateVentilations(); }
    void confirmDelete();
    // The series' ventilation `index` stored again, as a download of its own from its device.
    void storeRecord(int index) { downloads.storeAgain(&database, index); }
    // Checks the row `offset` of the page in view, which must show the series' ventilation `index`.
    void checkRowOfRecord(int offset, int index);

    // The floor's view over the list's, the list's hidden; the rows of the last refresh handed to
    // the floor the first time.
    void showFloor(bool shown);
    void floorOfRefresh();
    // The rebuild of the shown list from the rows of a refresh, without its model work; a row of
    // another device than `device` is left out, none when it is empty.
    void floorOfRebuild(const QString &device);
    void floorOfDateEntries(bool withNewest);
    // The newest stored row deleted.
    void floorOfDelete();
    void floorOfFilter(bool second);
    void floorOfFavourite(bool favorite);
    void floorShowsEveryRow();
    void floorOfSelectAll();
    void floorDeselectsAll();
    void floorShowsRow(int index);

    void collectGarbage();

    const int count;
    const StoredDownloads downloads;
    double fastestSelect = 1e9;
    // The device of the first row, the one the usual filters choose, and of the second row.
    QString firstDevice;
    QString secondDevice;

private:
    // The rows of a refresh as the controller emits them, to the floor's controller and to QML.
    void prepareFloor();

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

// With --databases=FOLDER, each database filled is kept there and later runs start from a copy
// of it: the fill of 50,000 rows takes longer than the run, and two builds then time the same file.
extern QString keptDatabasesFolder;

// The screen on the database of the benchmark's arguments: the number of rows, the kind of
// downloads they were stored in.
ScreenUnderTest &screenOf(const benchmark::State &state);
void closeScreen();

long residentKilobytes();

// "database/name/rows", the key of a figure.
std::string keyOf(StoredDownloads::Kind kind, const std::string &name, int count);
std::string keyOf(const benchmark::State &state, const std::string &name);

// The fastest run of each benchmark and the resident set after the refreshes.
extern std::map<std::string, double> secondsPerRun;
extern std::map<std::string, long> residentAfterRefresh;

// Runs `untimed` (the start state), then times `action` until the event loop is idle again; keeps
// the fastest run.
void timeAction(benchmark::State &state, const std::string &name, const std::function<void(int)> &untimed,
                const std::function<void(int)> &action);
// The same with the floor's view in place of the list's.
void timeFloor(benchmark::State &state, const std::string &name, const std::function<void(int)> &untimed,
               const std::function<void(int)> &action);
void nothing(int);

// A benchmark of one feature, registered under "database/name" for each database and size.
struct ScreenBenchmark
{
    const char *name;
    void (*function)(benchmark::State &);
};

// Each feature's actions, each next to its floor.
extern const std::vector<ScreenBenchmark> refreshBenchmarks;
extern const std::vector<ScreenBenchmark> filterBenchmarks;
extern const std::vector<ScreenBenchmark> favouriteBenchmarks;
extern const std::vector<ScreenBenchmark> selectAllBenchmarks;
extern const std::vector<ScreenBenchmark> pageBenchmarks;
extern const std::vector<ScreenBenchmark> deleteBenchmarks;
