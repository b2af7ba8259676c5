#include "standindokmanager.h"

#include <QUrl>

void StandInDokManager::init()
{
    record("init");
}

bool StandInDokManager::updateFavorite(int ventilationId, bool favorite)
{
    record("updateFavorite", {ventilationId, favorite});
    return returnValue("updateFavorite", true).toBool();
}

void StandInDokManager::addVentilationId(int ventilationId)
{
    record("addVentilationId", {ventilationId});
    if (!selection.contains(ventilationId))
        selection.append(ventilationId);
}

void StandInDokManager::removeVentilationId(int ventilationId)
{
    record("removeVentilationId", {ventilationId});
    selection.removeAll(ventilationId);
}

bool StandInDokManager::deleteVentilation()
{
    record("deleteVentilation");
    if (!selection.isEmpty()) {
        // The refresh of a controller whose list is then empty.
        emit updateReinitFilters();
        emit cleanVentilationsDisplay();
        emit updateDatesList({});
        emit updateDevicesList({});
        selection.clear();
    }
    return returnValue("deleteVentilation", true).toBool();
}

void StandInDokManager::resetSelectedVentilations()
{
    record("resetSelectedVentilations");
    selection.clear();
}

int StandInDokManager::getVentilationNumberSelected()
{
    record("getVentilationNumberSelected");
    return returnValue("getVentilationNumberSelected", int(selection.size())).toInt();
}

bool StandInDokManager::exportVentilation(QString path)
{
    record("exportVentilation", {path});
    const bool exported = returnValue("exportVentilation", true).toBool();
    if (exported)
        selection.clear();
    else
        emit exportFailed(QUrl(path).toLocalFile(), 0, int(selection.size()));
    return exported;
}

void StandInDokManager::close()
{
    record("close");
}

bool StandInDokManager::getAutoExtract()
{
    record("getAutoExtract");
    return returnValue("getAutoExtract", autoExtract).toBool();
}

bool StandInDokManager::setAutoExtract(bool value)
{
    record("setAutoExtract", {value});
    const bool stored = returnValue("setAutoExtract", true).toBool();
    if (stored)
        autoExtract = value;
    return stored;
}

void StandInDokManager::updateFirmware(QString path, bool forceDonwgrade)
{
    record("updateFirmware", {path, forceDonwgrade});
}

QString StandInDokManager::getDokVersion()
{
    record("getDokVersion");
    return returnValue("getDokVersion", QStringLiteral("1.4.0")).toString();
}

QString StandInDokManager::getLastExportPath()
{
    record("getLastExportPath");
    return returnValue("getLastExportPath", QString()).toString();
}
