#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;
class QTimer;
class Talvik;
struct Ventilation;

// The application's controller: ties the device driver, the stored records and
// the user interface together. Published to QML as "dokManager".
class TasksManager : public QObject
{
    Q_OBJECT

public:
    explicit TasksManager(QObject *parent = nullptr, Talvik *talvik = nullptr, Database *database = nullptr,
                          QString databasePath = QStringLiteral("brindock.db"));

signals:
    void addVentilationToQMLTree(QString deviceName, QString ventilationDate, QString ventilationTime,
                                 QString ventilationType, QString ventilationMeanVolume,
                                 QString ventilationMeanFrequency, bool ventilationIsFavorite,
                                 QString ventilationIsDiagnostic, int ventilationId);
    void cleanVentilationsDisplay();
    void updateDatesList(QStringList dates);
    void updateDevicesList(QStringList devices);
    void updateReinitFilters();
    void badFirmwareFolder();
    void olderVersion(QString version, QString path);
    void erasingVentilations(int numberOfVentilations);
    void noVentilationToExtract();
    // The downloaded dump could not be stored: nothing of it was kept and the device is not
    // erased.
    void storingFailed();
    // The stored ventilations could not be read: the list keeps what it shows.
    void ventilationsUnreadable(QString databasePath);
    // An export wrote nothing: the selected ventilations could not be read, or `missing` of them
    // are no longer stored.
    void exportUnreadable(QString databasePath);
    void exportMissing(int missing);
    // An export stopped at a file that could not be written in the folder (a local path), after
    // `saved` of the `selected` files.
    void exportFailed(QString folder, int saved, int selected);
    void favoriteRefused(QString databasePath);
    void deletionRefused(QString databasePath);

public slots:
    void init();
    void handleDeviceDiscovered();
    void updateVentilations();
    bool updateFavorite(int ventilationId, bool favorite);
    void handleVentilationsExtracted(const QByteArray *ventilationsBuffer);
    void handleDeviceNameReceived(QString deviceName);
    void handlePingDevice();
    void addVentilationId(int ventilationId);
    void removeVentilationId(int ventilationId);
    bool deleteVentilation();
    void resetSelectedVentilations();
    int getVentilationNumberSelected();
    bool exportVentilation(QString path);
    void close();
    QString getApplicationPath();
    bool getAutoExtract();
    bool setAutoExtract(bool autoExtract);
    void updateFirmware(QString path, bool forceDonwgrade);
    QString getDokVersion();
    QString getLastExportPath();

private:
    void clearSelection();
    QString shownDatabasePath() const;

    Talvik *talvik;
    Database *database;
    QString deviceName;
    QList<int> selectedVentilations;
    // The same ids as a set, for the membership tests of a selection of every row.
    QSet<int> selectedIds;
    QString databasePath;
    QTimer *pingTimer;
};
