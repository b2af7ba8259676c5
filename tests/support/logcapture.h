#pragma once

#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

// Collects the debug lines written to Qt's default log category while it
// lives, whatever the logging rules say, and keeps them off the test output.
class LogCapture
{
public:
    LogCapture()
    {
        current() = this;
        previousFilter = QLoggingCategory::installFilter(&enableDebug);
        previousHandler = qInstallMessageHandler(&collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::installFilter(previousFilter);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return captured; }
    QStringList take() { return std::exchange(captured, {}); }
    void clear() { captured.clear(); }
    bool contains(const QString &line) const { return captured.contains(line); }
    int count(const QString &line) const { return static_cast<int>(captured.count(line)); }
    QStringList startingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : captured)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *instance = nullptr;
        return instance;
    }
    static void enableDebug(QLoggingCategory *category)
    {
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg && current() &&
            (!context.category || qstrcmp(context.category, "default") == 0))
            current()->captured.append(message);
    }

    QStringList captured;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    QtMessageHandler previousHandler = nullptr;
};
