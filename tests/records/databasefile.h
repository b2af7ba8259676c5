#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// A database file in a folder of its own, removed afterwards.
class DatabaseFile
{
public:
    DatabaseFile() : m_path(m_folder.filePath(QStringLiteral("brindock.db"))) {}
    const QString &path() const { return m_path; }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

// Runs statements on the default connection, as the program's own queries do.
inline bool execute(const QString &statement)
{
    QSqlQuery query;
    return query.exec(statement);
}

// Reads a file on a connection of its own: what reached the disk, not what one connection sees.
class FileReader
{
public:
    explicit FileReader(const QString &path)
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        connection.setDatabaseName(path);
        connection.open();
    }
    ~FileReader() { QSqlDatabase::removeDatabase(name()); }
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Every value of the result, row after row.
    QVariantList values(const QString &statement) const
    {
        QVariantList result;
        QSqlQuery query(QSqlDatabase::database(name()));
        if (!query.exec(statement))
            return {QStringLiteral("failed: ") + statement};
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                result.append(query.value(i));
        }
        return result;
    }

    bool execute(const QString &statement) const
    {
        QSqlQuery query(QSqlDatabase::database(name()));
        return query.exec(statement);
    }

private:
    static QString name() { return QStringLiteral("reader"); }
};
