#pragma once

#include "callrecorder.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for the application controller as QML sees it. It keeps the selected ids as the
// controller does (an id is added once; a reset, a delete and an export that succeeds empty the
// list), a delete of a selection publishes an empty list as the controller's refresh does, an
// export whose result is set to false tells it as a folder where nothing could be saved, and it
// keeps the auto-extract setting; every other result is the value set with setReturnValue,
// or a neutral default.
class StandInDokManager : public CallRecorder
{
    Q_OBJECT

public:
    using CallRecorder::CallRecorder;

    // The selected ids, in the order they were added.
    Q_INVOKABLE QList<int> selectedIds() const { return selection; }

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
    void storingFailed();
    void ventilationsUnreadable(QString databasePath);
    void exportUnreadable(QString databasePath);
    void exportMissing(int missing);
    void exportFailed(QString folder, int saved, int selected);
    void favoriteRefused(QString databasePath);
    void deletionRefused(QString databasePath);

public slots:
    void init();
    bool updateFavorite(int ventilationId, bool favorite);
    void addVentilationId(int ventilationId);
    void removeVentilationId(int ventilationId);
    bool deleteVentilation();
    void resetSelectedVentilations();
    int getVentilationNumberSelected();
    bool exportVentilation(QString path);
    void close();
    bool getAutoExtract();
    bool setAutoExtract(bool autoExtract);
    void updateFirmware(QString path, bool forceDonwgrade);
    QString getDokVersion();
    QString getLastExportPath();

private:
    QList<int> selection;
    bool autoExtract = false;
};
