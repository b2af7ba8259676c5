#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every message written through Qt's message log while it lives.
class LogCapture
{
public:
    LogCapture() : previous(qInstallMessageHandler(&LogCapture::handler)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return captured; }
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
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current())
            current()->captured.append(message);
    }

    QtMessageHandler previous;
    QStringList captured;
};
