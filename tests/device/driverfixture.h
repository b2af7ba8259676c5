#pragma once

#include "demomemory.h"
#include "deviceframes.h"
#include "logcapture.h"
#include "observedlink.h"
#include "simulatedvelmora.h"
#include "talvik.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

inline const QString talvikTag = QStringLiteral("Talvik                  - ");
inline const QString refusalLine =
    QStringLiteral("CommandBuffer           - StateMachine not ready, wait for next dequeue");
inline constexpr int longWait = 15000;

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

inline int wireCode(const QByteArray &frame)
{
    return frame.size() > 1 ? quint8(frame.at(1)) : -1;
}

inline QList<int> wireCodes(const QList<QByteArray> &frames)
{
    QList<int> codes;
    for (const QByteArray &frame : frames)
        codes << wireCode(frame);
    return codes;
}

// The driver on its four real link objects, talking through a pseudo-terminal to the
// simulated device. The adapter search lists the device while it is plugged in.
struct Driver
{
    Driver()
    {
        QObject::connect(&device, &SimulatedVelmora::pluggedIn,
                         [this](const QString &portName) { link->offerAdapter(portName); });
        QObject::connect(&device, &SimulatedVelmora::unplugged, [this] { link->offerAdapter(QString()); });
        QObject::connect(&device, &SimulatedVelmora::frameReceived,
                         [this](const QByteArray &frame) { heard << frame; });
    }
    ~Driver()
    {
        QObject::disconnect(&device, nullptr, nullptr, nullptr); // the link is deleted first
        talvik.close();
    }

    // Plugs the device in and initialises the driver, which finds it by the adapter search.
    void start()
    {
        QVERIFY(device.start());
        talvik.init(QString());
    }
    // Start and discovery: the device answers the first PING.
    void startDiscovered()
    {
        start();
        QSignalSpy discovered(&talvik, &Talvik::deviceDiscovered);
        talvik.discover();
        QVERIFY(discovered.wait(longWait));
        QCOMPARE(talvik.getState(), StateMachine::Idle);
    }
    QTimer *extractionTimer() const { return talvik.findChild<QTimer *>("extractionTimer"); }
    QTimer *signatureEraseTimer() const { return talvik.findChild<QTimer *>("signatureEraseTimer"); }
    QTimer *exitAnswerTimer() const { return talvik.findChild<QTimer *>("exitAnswerTimer"); }
    QTimer *responseTimer() const { return handler->findChild<QTimer *>(); }

    SimulatedVelmora device;
    QList<QByteArray> heard; // host frames as the device got them
    ObservedLink *link = new ObservedLink;
    SerialPortCommand *codec = new SerialPortCommand;
    CommandHandler *handler = new CommandHandler;
    StateMachine *machine = new StateMachine;
    Talvik talvik{nullptr, machine, handler, codec, link};
};
