#pragma once

#include "standindokmanager.h"
#include "standintalvik.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class QQmlEngine;
class QQuickItem;

// What the Qt Quick tests see besides the modules: the stand-ins as `talvik` and `dokManager`,
// and `testEnvironment` with the URLs handed to Qt.openUrlExternally, the debug lines written
// since the last clearLog() (call it before the lines a test checks), a key click sent to a
// window of the test's own choosing (TestCase.keyClick always goes to the test's window), and
// waits for a window to be exposed and for a tree of items to be laid out, and folders made in a
// temporary folder of the run.
class TestEnvironment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList openedUrls READ openedUrls NOTIFY urlOpened)
    Q_PROPERTY(QString styleName READ styleName CONSTANT)
    Q_PROPERTY(QStringList logLines READ logLines)

public:
    using QObject::QObject;

    QStringList openedUrls() const { return urls; }
    QString styleName() const;
    Q_INVOKABLE void clearOpenedUrls() { urls.clear(); }
    QStringList logLines() const;
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void keyClick(QObject *window, int key);
    // Waits until the window is exposed; false when it is not within the time-out.
    Q_INVOKABLE bool waitForExposed(QObject *window);
    // Waits until no item of the tree from the item down has a polish pending (layouts and
    // positioners have placed their children); false when one still has after the time-out.
    Q_INVOKABLE bool waitForPolished(QQuickItem *item);
    // What the window shows inside that box (window coordinates), as a text that is the same
    // exactly when the pixels are; "" when the window cannot be grabbed.
    Q_INVOKABLE QString shownIn(QObject *window, int x, int y, int width, int height);
    // Makes the folder (and those above it) at that path inside the run's temporary folder and
    // returns its URL text; "" when it cannot be made.
    Q_INVOKABLE QString makeFolder(const QString &relativePath);

signals:
    void urlOpened(const QString &url);

public slots:
    void openUrl(const QUrl &url);

private:
    QStringList urls;
    QTemporaryDir folders;
};

class QuickTestSetup : public QObject
{
    Q_OBJECT

public:
    QuickTestSetup();

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    StandInTalvik talvik;
    StandInDokManager dokManager;
    TestEnvironment environment;
};
