#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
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
    // Adds to bodies every record body stored from dumps of that device; false when they cannot
    // be read.
    bool readVentilationBodies(QString deviceName, QSet<QByteArray> *bodies);
    // Every stored ventilation; *ok, when given, tells a read that failed from an empty table.
    QList<DatabaseVentilation> getVentilations(bool *ok = nullptr);
    // The rows of getVentilations without their dumps (eeprom stays empty), handed to onRow one
    // at a time as they are read, with the same log lines; false when the read failed, after the
    // rows read before the failure.
    bool readVentilations(const std::function<void(DatabaseVentilation &)> &onRow);
    // The same for the stored ventilations whose id is in ids, in database order.
    bool readVentilations(const QList<int> &ids, const std::function<void(DatabaseVentilation &)> &onRow);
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
    // Whether a read of the ventilation rows reads the dump each came from.
    enum class Dump { Read, Left };
    // The ventilation rows read by the SELECT of getVentilations followed by condition.
    bool readVentilationRows(Dump dump, const QString &condition,
                             const std::function<void(DatabaseVentilation &)> &onRow);

    QSqlDatabase m_database;
};
