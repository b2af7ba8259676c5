#include "tasksmanager.h"

#include "csv.h"
#include "database.h"
#include "listrow.h"
#include "logtag.h"
#include "talvik.h"
#include "update.h"
#include "ventilation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QTimer>

namespace {

const QString tag = logTag("Brindock");
const QString applicationVersion = QStringLiteral("1.4.0");
const QString unknownDeviceName = QStringLiteral("unkown");
constexpr int pingIntervalMs = 1000;

void log(const QString &message)
{
    qDebug().noquote() << tag + message;
}

// A string value as the log shows it: after a blank, quoted.
QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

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
    deviceName = name;
}

void TasksManager::handleVentilationsExtracted(const QByteArray *ventilationsBuffer)
{
    log(QStringLiteral("Ventilations extracted"));
    const int records =
        ventilationsBuffer ? createVentilations(*ventilationsBuffer, database, deviceName) : 0;
    if (records > 0) {
        talvik->eraseVentilationsOnDevice();
        emit erasingVentilations(records);
    } else if (records == notStored) {
        log(QStringLiteral("Ventilations not stored"));
        talvik->exctractionVentilationDidRespond();
        emit storingFailed();
    } else {
        log(QStringLiteral("No ventilation extracted"));
        talvik->exctractionVentilationDidRespond();
        emit noVentilationToExtract();
    }
    updateVentilations();
}

void TasksManager::updateVentilations()
{
    emit updateReinitFilters();
    emit cleanVentilationsDisplay();

    QList<Ventilation> ventilations = loadVentilations(database);
    sortNewestFirst(ventilations);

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
    database->deleteVentilation(QList<int>(selectedVentilations));
    updateVentilations();
    return true;
}

bool TasksManager::writeCsvFile(const Ventilation &ventilation, const QString &folderUrl)
{
    const QString fileName = computeCsvFilename(folderUrl, ventilation);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        log(QStringLiteral("Error: cannot open file ") + quoted(fileName));
        return false;
    }
    QTextStream stream(&file);
    const bool written = getCSVFile(ventilation, stream);
    stream.flush();
    file.close();
    if (!written || stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        log(QStringLiteral("Error: cannot write file ") + quoted(fileName));
        return false;
    }
    return true;
}

bool TasksManager::exportVentilation(QString path)
{
    if (selectedVentilations.isEmpty()) {
        log(QStringLiteral("No ventilation selected"));
        return true;
    }
    const QList<Ventilation> ventilations = loadVentilations(database);
    for (const Ventilation &ventilation : ventilations) {
        if (selectedIds.contains(ventilation.id) && !writeCsvFile(ventilation, path))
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
    return database->updateFavorite(ventilationId, favorite);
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
