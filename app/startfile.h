#pragma once

#include <QUrl>

class QCoreApplication;
class QQmlApplicationEngine;

// Ends the event loop with -1 when the engine reports that the start file
// gave no root object. The check runs queued, from the event loop, never
// inside QQmlApplicationEngine::load().
void exitWhenStartFileFails(QQmlApplicationEngine &engine, const QUrl &startUrl,
                            QCoreApplication &application);
