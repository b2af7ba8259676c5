#pragma once

#include "standindokmanager.h"
#include "standintalvik.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

// What the Qt Quick tests see besides the modules: the stand-ins as `talvik` and `dokManager`,
// and `testEnvironment` with the URLs handed to Qt.openUrlExternally, the debug lines written
// since the last clearLog() (call it before the lines a test checks), and a key click sent to a
// window of the test's own choosing (TestCase.keyClick always goes to the test's window).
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

signals:
    void urlOpened(const QString &url);

public slots:
    void openUrl(const QUrl &url);

private:
    QStringList urls;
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
