#include "tasksmanager.h"

#include "controllerlog.h"
#include "csvexport.h"
#include "database.h"
#include "listrow.h"
#include "localfilename.h"
#include "logtag.h"
#include "talvik.h"
#include "update.h"
#include "ventilation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSet>
#include <QTimer>

using ControllerLog::log;
using ControllerLog::quoted;

namespace {

const QString applicationVersion = QStringLiteral("1.4.0");
const QString unknownDeviceName = QStringLiteral("unkown");
constexpr int pingIntervalMs = 1000;

// Each distinct text once, in order of first appearance.
void appendOnce(QStringList &list, QSet<QString> &seen, const QString &value)
{
    if (!seen.contains(value)) {
        seen.insert(value);
        list.append(value);
    }
}

} // namespace

TasksManager::TasksManager(QObject *parent, Talvik *talvik, Database *database, QString databasePath)
    : QObject(parent), talvik(talvik), database(database), deviceName(unknownDeviceName),
      databasePath(std::move(databasePath)), pingTimer(new QTimer(this))
{
}

void TasksManager::init()
{
    log(QStringLiteral("Init"));
    connect(talvik, &Talvik::deviceDiscovered, this, &TasksManager::handleDeviceDiscovered);
    connect(talvik, &Talvik::ventilationsExtracted, this, &TasksManager::handleVentilationsExtracted);
    connect(talvik, &Talvik::receivedDeviceSerialNumber, this, &TasksManager::handleDeviceNameReceived);
    // The device that answers next may be another one: until it reports its serial number,
    // what it holds is stored under no device's name.
    connect(talvik, &Talvik::connectionLost, this, [this] { deviceName = unknownDeviceName; });
    log(QStringLiteral("Database path: ") + quoted(databasePath));
    database->init(databasePath);
    talvik->init(QString());
    talvik->discover();
    connect(pingTimer, &QTimer::timeout, this, &TasksManager::handlePingDevice);
    pingTimer->start(pingIntervalMs);
    updateVentilations();
}

void TasksManager::handlePingDevice()
{
    log(QStringLiteral("handlePingDevice"));
    if (talvik->isIdle())
        talvik->ping();
}

void TasksManager::handleDeviceDiscovered()
{
    talvik->getSerialNumber();
    talvik->getVersion();
    talvik->syncTime();
    if (database->getAutoExtract())
        talvik->extractVentilations();
}

void TasksManager::handleDeviceNameReceived(QString name)
{
    // An empty answer names no device.
    deviceName = name.isEmpty() ? unknownDeviceName : name;
}

void TasksManager::handleVentilationsExtracted(const QByteArray *ventilationsBuffer)
{
    log(QStringLiteral("Ventilations extracted"));
    const StoreResult result = ventilationsBuffer
                                   ? createVentilations(*ventilationsBuffer, database, deviceName)
                                   : StoreResult::noVentilation();
    switch (result.outcome) {
    case StoreResult::Stored:
        talvik->eraseVentilationsOnDevice();
        emit erasingVentilations(result.records);
        break;
    case StoreResult::NotStored:
        log(QStringLiteral("Ventilations not stored"));
        talvik->exctractionVentilationDidRespond();
        emit storingFailed();
        break;
    case StoreResult::NoVentilation:
        log(QStringLiteral("No ventilation extracted"));
        talvik->exctractionVentilationDidRespond();
        emit noVentilationToExtract();
        break;
    }
    updateVentilations();
}

void TasksManager::updateVentilations()
{
    // A list that cannot be read replaces nothing: the rows shown stay.
    bool read = false;
    QList<Ventilation> ventilations = loadVentilations(database, &read);
    if (!read) {
        log(QStringLiteral("Error: ventilations cannot be read, the list is kept"));
        emit ventilationsUnreadable(shownDatabasePath());
        return;
    }
    sortNewestFirst(ventilations);

    emit updateReinitFilters();
    emit cleanVentilationsDisplay();

    QStringList dates;
    QStringList devices;
    QSet<QString> seenDates;
    QSet<QString> seenDevices;
    for (const Ventilation &ventilation : std::as_const(ventilations)) {
        const ListRow row = listRowOf(ventilation);
        emit addVentilationToQMLTree(ventilation.deviceName, row.date, row.time, row.type, row.meanVolume,
                                     row.meanFrequency, ventilation.favorite, row.mode, ventilation.id);
        appendOnce(dates, seenDates, row.date);
        appendOnce(devices, seenDevices, ventilation.deviceName);
    }
    emit updateDatesList(dates);
    emit updateDevicesList(devices);
    clearSelection();
}

void TasksManager::close()
{
    log(QStringLiteral("Quit"));
    talvik->close();
    database->close();
    pingTimer->stop();
}

void TasksManager::addVentilationId(int ventilationId)
{
    if (selectedIds.contains(ventilationId)) {
        qDebug().noquote() << QStringLiteral("VENTILATION ID: %1 ALREADY ADDED").arg(ventilationId);
        return;
    }
    qDebug().noquote() << QStringLiteral("ADDING VENTILATION ID: %1").arg(ventilationId);
    selectedVentilations.append(ventilationId);
    selectedIds.insert(ventilationId);
}

void TasksManager::removeVentilationId(int ventilationId)
{
    qDebug().noquote() << QStringLiteral("REMOVING VENTILATION ID: %1").arg(ventilationId);
    if (selectedIds.remove(ventilationId))
        selectedVentilations.removeOne(ventilationId);
}

void TasksManager::resetSelectedVentilations()
{
    clearSelection();
}

void TasksManager::clearSelection()
{
    selectedVentilations.clear();
    selectedIds.clear();
}

int TasksManager::getVentilationNumberSelected()
{
    return static_cast<int>(selectedVentilations.size());
}

bool TasksManager::deleteVentilation()
{
    if (selectedVentilations.isEmpty()) {
        log(QStringLiteral("No ventilation selected"));
        return true;
    }
    const bool deleted = database->deleteVentilation(QList<int>(selectedVentilations));
    if (!deleted) {
        log(QStringLiteral("Error: ventilations not deleted"));
        emit deletionRefused(shownDatabasePath());
    }
    // The list shows what is stored now, whatever part of the selection went.
    updateVentilations();
    clearSelection();
    return deleted;
}

bool TasksManager::exportVentilation(QString path)
{
    if (selectedVentilations.isEmpty()) {
        log(QStringLiteral("No ventilation selected"));
        return true;
    }
    bool read = false;
    const QList<Ventilation> ventilations = loadVentilations(database, selectedVentilations, &read);
    if (!read) {
        log(QStringLiteral("Error: selected ventilations cannot be read"));
        emit exportUnreadable(shownDatabasePath());
        return false;
    }
    const int missing = int(selectedVentilations.size() - ventilations.size());
    if (missing > 0) {
        log(QStringLiteral("Error: selected ventilations not found ") + QString::number(missing));
        emit exportMissing(missing);
        return false;
    }
    const int saved = writeCsvFiles(ventilations, path);
    if (saved < ventilations.size()) {
        const QString folder = QDir::toNativeSeparators(localFolder(path));
        emit exportFailed(folder, saved, int(ventilations.size()));
        return false;
    }
    clearSelection();
    database->setExportPath(path);
    return true;
}

QString TasksManager::getLastExportPath()
{
    const QString path = database->getExportPath();
    qDebug().noquote() << logTag("getLastExportPath") + QStringLiteral("path : ") + quoted(path);
    return path;
}

QString TasksManager::getApplicationPath()
{
    return QCoreApplication::applicationDirPath();
}

bool TasksManager::getAutoExtract()
{
    return database->getAutoExtract();
}

bool TasksManager::setAutoExtract(bool autoExtract)
{
    return database->setAutoExtract(autoExtract);
}

bool TasksManager::updateFavorite(int ventilationId, bool favorite)
{
    if (database->updateFavorite(ventilationId, favorite))
        return true;
    emit favoriteRefused(shownDatabasePath());
    return false;
}

QString TasksManager::shownDatabasePath() const
{
    return QDir::toNativeSeparators(databasePath);
}

QString TasksManager::getDokVersion()
{
    return applicationVersion;
}

void TasksManager::updateFirmware(QString path, bool forceDonwgrade)
{
    const FirmwareCheck check =
        checkFirmwareUpdate(path, forceDonwgrade, [this] { return talvik->getDeviceVersion(); });
    switch (check.outcome) {
    case FirmwareCheck::BadFolder:
        emit badFirmwareFolder();
        return;
    case FirmwareCheck::NotNewer:
        emit olderVersion(check.imageVersion, path);
        return;
    case FirmwareCheck::StartUpdate:
        talvik->updateDevice(path);
        return;
    }
}
