#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The SQLite file holding the extracted dumps, their ventilation records with favourite
// flags, and the user settings. Every statement runs on Qt's default connection.
class Database : public QObject
{
    Q_OBJECT

public:
    // One stored ventilation joined with the dump it came from.
    struct DatabaseVentilation
    {
        int id = 0;
        QByteArray ventilation;
        QByteArray eeprom;
        QString deviceName;
        int favorite = 0;
    };

    explicit Database(QObject *parent = nullptr);

    void init(QString path);
    void close();

    int insertEeprom(QByteArray const &eeprom, QString deviceName);
    bool insertVentilation(QByteArray const &ventilation, int eepromId);
    // The number of stored records with exactly these bytes from dumps of that device; -1 on
    // failure.
    int countVentilations(QByteArray const &ventilation, QString deviceName);
    QList<DatabaseVentilation> getVentilations();
    // The rows of getVentilations handed to onRow one at a time as they are read, with the
    // same log lines; returns the number of rows.
    qsizetype readVentilations(const std::function<void(DatabaseVentilation &)> &onRow);
    bool deleteVentilation(QList<int> ids);
    bool updateFavorite(int id, bool favorite);

    QString getExportPath();
    bool setExportPath(QString path);
    bool getAutoExtract();
    bool setAutoExtract(bool autoExtract);

    // Groups the following statements into one SQLite transaction.
    bool beginTransaction();
    // Makes the transaction's changes durable; on failure they are rolled back.
    bool commitTransaction();
    void rollbackTransaction();

private:
    QSqlDatabase m_database;
};
