#include "screenbench.h"

#include "bareselect.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

QString keptDatabasesFolder;

ScreenUnderTest::ScreenUnderTest(StoredDownloads::Kind kind, int count) : count(count), downloads(kind, count)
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
    engine->load(QUrl(QStringLiteral("qrc:/bench/ScreenWithFloors.qml")));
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

ScreenUnderTest::~ScreenUnderTest()
{
    engine.reset();
    manager.reset();
    database.close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void ScreenUnderTest::waitUntilIdle()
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

QQuickItem *ScreenUnderTest::item(const char *name) const
{
    return window->findChild<QQuickItem *>(name);
}

QQuickItem *ScreenUnderTest::cardInView(int offset) const
{
    QQuickItem *card = nullptr;
    const double top = listView->property("contentY").toDouble() - listView->property("originY").toDouble();
    const int index = int(top / 60.0 + 0.5) + offset;
    QMetaObject::invokeMethod(listView, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, index));
    return card;
}

QQuickItem *ScreenUnderTest::childNamed(QQuickItem *parent, const char *name)
{
    return parent ? parent->findChild<QQuickItem *>(name) : nullptr;
}

void ScreenUnderTest::click(QQuickItem *target)
{
    if (!target) {
        std::fprintf(stderr, "bench: no item to click\n");
        std::abort();
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ScreenUnderTest::chooseEntry(const char *comboBox, int index)
{
    item(comboBox)->setProperty("currentIndex", index);
}

void ScreenUnderTest::chooseUsualFilters()
{
    chooseEntry("comboBoxDateFilter", 0);
    chooseEntry("comboBoxDeviceFilter", 1);
    waitUntilIdle();
}

void ScreenUnderTest::clearFilters()
{
    chooseEntry("comboBoxDeviceFilter", 0);
    waitUntilIdle();
}

void ScreenUnderTest::chooseNothing()
{
    refresh();
    refresh();
    waitUntilIdle();
}

void ScreenUnderTest::confirmDelete()
{
    QMetaObject::invokeMethod(window, "confirmDelete");
}

void ScreenUnderTest::checkRowOfRecord(int offset, int index)
{
    QQuickItem *card = cardInView(offset);
    const QString start = card ? card->property("ventilationDate").toString() + ' ' +
                                     card->property("ventilationTime").toString()
                               : QString();
    if (start != downloads.shownStartOf(index)) {
        std::fprintf(stderr, "bench: row %d shows %s, not the ventilation %d\n", offset, qPrintable(start),
                     index);
        std::abort();
    }
    click(childNamed(card, "rowCheckBox"));
    waitUntilIdle();
}

void ScreenUnderTest::showFloor(bool shown)
{
    if (shown && floorController.rows.empty())
        prepareFloor();
    floorView->setPosition(listView->mapToScene(QPointF(0, 0)));
    floorView->setSize(listView->size());
    floorView->setVisible(shown);
    listView->setVisible(!shown);
    waitUntilIdle();
}

void ScreenUnderTest::floorOfRefresh()
{
    QElapsedTimer timer;
    timer.start();
    readEveryStoredRow();
    fastestSelect = std::min(fastestSelect, double(timer.nsecsElapsed()) / 1e9);
    QMetaObject::invokeMethod(floor, "emptyModels");
    floorController.sendRows();
    QMetaObject::invokeMethod(floor, "appendReceived");
}

void ScreenUnderTest::floorOfRebuild(const QString &device)
{
    QMetaObject::invokeMethod(floor, "rebuildWithoutModels", Q_ARG(QVariant, device));
}

void ScreenUnderTest::floorOfDateEntries(bool withNewest)
{
    QMetaObject::invokeMethod(floor, "setDateEntries", Q_ARG(QVariant, withNewest));
}

void ScreenUnderTest::floorOfDelete()
{
    QSqlQuery query;
    query.exec(QStringLiteral("DELETE FROM ventilations WHERE id = (SELECT MAX(id) FROM ventilations)"));
    floorOfRefresh();
}

void ScreenUnderTest::floorOfFilter(bool second)
{
    QMetaObject::invokeMethod(floor, "filterByDevice", Q_ARG(QVariant, second ? secondDevice : firstDevice));
}

void ScreenUnderTest::floorOfFavourite(bool favorite)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE ventilations SET favorite = :favorite WHERE id = :id"));
    query.bindValue(QStringLiteral(":favorite"), favorite ? 1 : 0);
    query.bindValue(QStringLiteral(":id"), 1);
    query.exec();
    QMetaObject::invokeMethod(floor, "setFavourite", Q_ARG(QVariant, favorite));
}

void ScreenUnderTest::floorShowsEveryRow()
{
    QMetaObject::invokeMethod(floor, "showEveryRow");
}

void ScreenUnderTest::floorOfSelectAll()
{
    QMetaObject::invokeMethod(floor, "selectAll");
}

void ScreenUnderTest::floorDeselectsAll()
{
    QMetaObject::invokeMethod(floor, "deselectAll");
}

void ScreenUnderTest::floorShowsRow(int index)
{
    QMetaObject::invokeMethod(floor, "showRowAtTop", Q_ARG(QVariant, index));
}

void ScreenUnderTest::collectGarbage()
{
    engine->collectGarbage();
}

void ScreenUnderTest::prepareFloor()
{
    QVariantList rows;
    const auto connection = QObject::connect(
        manager.get(), &TasksManager::addVentilationToQMLTree, manager.get(),
        [&](const QString &device, const QString &date, const QString &time, const QString &type,
            const QString &volume, const QString &frequency, bool favorite, const QString &mode, int id) {
            rows.append(
                QVariant(QVariantList{device, date, time, type, volume, frequency, favorite, mode, id}));
            floorController.rows.push_back({device, date, time, type, volume, frequency, favorite, mode, id});
        });
    refresh();
    QObject::disconnect(connection);
    waitUntilIdle();
    QMetaObject::invokeMethod(floor, "prepare", Q_ARG(QVariant, QVariant(rows)));
    floorOfRefresh();
    firstDevice = rows.isEmpty() ? QString() : rows.first().toList().first().toString();
    secondDevice = rows.size() < 2 ? QString() : rows.at(1).toList().first().toString();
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

namespace {

std::unique_ptr<ScreenUnderTest> screen;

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

} // namespace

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

void closeScreen()
{
    screen.reset();
}

std::string keyOf(StoredDownloads::Kind kind, const std::string &name, int count)
{
    return std::string(StoredDownloads::nameOf(kind)) + "/" + name + "/" + std::to_string(count);
}

std::string keyOf(const benchmark::State &state, const std::string &name)
{
    return keyOf(StoredDownloads::Kind(state.range(1)), name, int(state.range(0)));
}

std::map<std::string, double> secondsPerRun;
std::map<std::string, long> residentAfterRefresh;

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

void timeFloor(benchmark::State &state, const std::string &name, const std::function<void(int)> &untimed,
               const std::function<void(int)> &action)
{
    ScreenUnderTest &s = screenOf(state);
    s.showFloor(true);
    timeAction(state, name, untimed, action);
    s.showFloor(false);
}

void nothing(int) {}
