#pragma once

#include "command.h"
#include "command_handler.h"
#include "commandtable.h"
#include "serialportcommunication.h"
#include "state_machine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

// The device driver: request queue, discovery, re-connection and the dialogues with the device.
class Talvik : public QObject
{
    Q_OBJECT

public:
    Talvik(QObject *parent = nullptr, StateMachine *stateMachine = new StateMachine(),
           CommandHandler *commandHandler = new CommandHandler(),
           SerialPortCommand *codec = new SerialPortCommand(),
           SerialPortCommunication *link = new SerialPortCommunication());

    void init(const QString &portName);
    void discover();
    void close();
    bool isIdle();
    StateMachine::State getState() const;
    QString getDeviceVersion() const;
    int getNumberOfTasks() const;

    void getVersion();
    void ping();
    void getSerialNumber();
    void getBootVersion();
    void syncTime();
    void eraseVentilationsOnDevice();

signals:
    void deviceDiscovered();
    void ventilationsExtracted(const QByteArray *ventilation);
    void connectionLost();
    void askToDequeue();
    void enablingDiagnosticModeSent();
    void disablingDiagnosticModeSent();
    void receivedDeviceVersion(QString versionName);
    void receivedDeviceSerialNumber(QString serialNumber);
    void talvikCommunicationFailed();
    void startUpdate();
    void updateProgress(int progress);
    void updateFailed();
    int ventilationsExtractedEnd();
    void updateSuccesful();

public slots:
    void communicationFailed(int command);
    void extractVentilations();
    void updateSetHash(QByteArray hash);
    void updateSetSignature(QByteArray signature);
    void updateSetFirmware(QByteArray firmware);
    void updateRequest();
    void updateSignature();
    void updateHash();
    void updateFirmware();
    void updateExit();
    QString updateDevice(QString path);
    void exctractionVentilationDidRespond();
    void sendDiagnosticOn();
    void sendDiagnosticOff();

private:
    // The rows of the command table name the driver's steps.
    friend struct CommandTable::Rows;

    void handleDataReceived(const QByteArray &data);
    void handleCommandReceived(int command, const QByteArray *parameter);
    void handleCommandReceivedStr(int command, QString parameter);
    void handleDeviceDidNotRespond(int command);
    void handleReinit();
    void handlePortLost();
    bool isUpdateStepInFlight() const;
    bool updateLostOnReinit() const;
    void commandBufferDequeue();
    void handleExctractionDidNotRespond();

    // Answers are taken by their command's row, whose step is one of these (talvik_dialogues.cpp).
    void takeAnswer(int command, bool withText, const QByteArray *dump, const QString &text);
    bool answerAccepted(const CommandTable::Answer &answer, const CommandTable::Verdict *verdict) const;
    void handlePingAnswer();
    void putDiscoveryRequestsFirst(qsizetype waiting);
    void handleDataPacket();
    void handleExtractionAccepted();
    void handleExtractionEnd(const CommandTable::TakenAnswer &answer);
    void handleModeAnswer();
    void handleVersionAnswer(const CommandTable::TakenAnswer &answer);
    void handleSerialNumberAnswer(const CommandTable::TakenAnswer &answer);
    void handleEraseAnswer(const CommandTable::TakenAnswer &answer);
    void endExchange();
    bool isDumpAwaited() const;

    // Queues the request unless the driver is closed.
    void queueRequest(int command);
    void startDownload();
    QByteArray requestParameter(CommandTable::Parameter source) const;
    QByteArray nextFirmwarePacket() const;
    int nextFirmwarePacketSize() const;

    // The update dialogue's answers and outcome (talvik_update.cpp).
    void handleSignatureAnswer(const CommandTable::TakenAnswer &answer);
    void handleFirmwarePacketAnswer(const CommandTable::TakenAnswer &answer);
    void handleExitAnswer(const CommandTable::TakenAnswer &answer);
    bool isExitAnswerAwaited() const;
    void handleSignatureEraseDidNotArrive();
    void handleExitDidNotRespond();
    bool updateAnswerAwaited() const;
    void reportUpdateFailed();
    void reportUpdateSuccesful();

    // One download at a time, and an erase only for the dump last handed out.
    bool downloadQueuedOrUnderWay() const;
    void dropQueuedErases();
    void endAwaitedDownload();

    bool isClosed() const;
    static bool belongsTo(int command, CommandTable::Dialogue dialogue);

    QString deviceVersion;
    SerialPortCommand *codec;
    SerialPortCommunication *link;
    CommandHandler *commandHandler;
    StateMachine *stateMachine;
    QTimer *extractionTimer;
    QList<int> commandBuffer;
    QByteArray hash;
    QByteArray signature;
    QByteArray firmware;
    int firmwareOffset;
    // Bound the two waits of an update that no response timer covers: for "erased" after a
    // signature answered "acked", and for the exit answer once the exit has left (Idle).
    QTimer *signatureEraseTimer;
    QTimer *exitAnswerTimer;
    // An extraction request has left and its dump has not been handed out yet.
    bool dumpAwaited = false;
    // The mode request (on or off) that has left and whose answer is awaited; 0: none.
    int modeAnswerAwaited = 0;
};
