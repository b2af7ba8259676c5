#include "startfile.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>

void exitWhenStartFileFails(QQmlApplicationEngine &engine, const QUrl &startUrl,
                            QCoreApplication &application)
{
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &application,
        [startUrl](QObject *object, const QUrl &url) {
            if (!object && url == startUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
}
