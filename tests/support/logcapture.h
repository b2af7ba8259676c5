#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives, whatever QT_LOGGING_RULES says,
// and keeps them off the test output. One capture at a time.
class LogCapture
{
public:
    LogCapture()
    {
        current = this;
        previousFilter = QLoggingCategory::installFilter(&enableDefaultDebug);
        previousHandler = qInstallMessageHandler(&collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::installFilter(previousFilter);
        current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return captured; }
    void clear() { captured.clear(); }
    bool contains(const QString &line) const { return captured.contains(line); }
    int count(const QString &line) const { return int(captured.count(line)); }
    // The lines that start with the given text.
    QStringList startingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : captured) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (current && type == QtDebugMsg)
            current->captured << message;
        else if (current && current->previousHandler)
            current->previousHandler(type, QMessageLogContext(), message);
    }
    static void enableDefaultDebug(QLoggingCategory *category)
    {
        if (current && current->previousFilter)
            current->previousFilter(category);
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    }

    static inline LogCapture *current = nullptr;
    QtMessageHandler previousHandler = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    QStringList captured;
};
