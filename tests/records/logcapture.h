/*
 * Redirects Qt's message output into a list for as long as an object lives. A category filter
 * turns on debug output of the default category, and a message handler collects those messages.
 * The constructor installs both and the destructor puts the previous ones back. The one static
 * pointer means only one capture can collect at a time.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives, whatever the logging rules say, and keeps
// them off the test output.
class LogCapture
{
public:
    LogCapture()
    {
        // The static pointer lets the plain-function handler reach this object's list, so it is
        // set before the handler goes in.
        s_lines = &m_lines;
        m_previousFilter = QLoggingCategory::installFilter(&enableDebug);
        m_previousHandler = qInstallMessageHandler(&collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::installFilter(m_previousFilter);
        s_lines = nullptr;
    }
    // Copies are deleted because the static pointer refers to this object's own list.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    // Returns the lines gathered so far and empties the list, so a test can check the output of
    // each step on its own.
    QStringList take() { return std::exchange(m_lines, {}); }

private:
    static void enableDebug(QLoggingCategory *category)
    {
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Messages of any other type or category are dropped and are not passed on to the previous
        // handler.
        if (type == QtDebugMsg && s_lines && qstrcmp(context.category, "default") == 0)
            s_lines->append(message);
    }

    QStringList m_lines;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
    static inline QStringList *s_lines = nullptr;
};
