#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Another connection holding the database file exclusively, as a backup or a virus scanner may:
// while it lives, every read and write of other connections fails once their wait for the lock
// is over.
class DatabaseHolder
{
public:
    explicit DatabaseHolder(const QString &path)
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        connection.setDatabaseName(path);
        held = connection.open() && QSqlQuery(connection).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~DatabaseHolder() { release(); }
    DatabaseHolder(const DatabaseHolder &) = delete;
    DatabaseHolder &operator=(const DatabaseHolder &) = delete;

    bool isHolding() const { return held; }

    void release()
    {
        if (!QSqlDatabase::contains(name()))
            return;
        {
            QSqlDatabase connection = QSqlDatabase::database(name(), false);
            QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
            connection.close();
        }
        QSqlDatabase::removeDatabase(name());
        held = false;
    }

private:
    static QString name() { return QStringLiteral("holder"); }
    bool held = false;
};
