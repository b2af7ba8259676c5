#pragma once

#include "callrecorder.h"

#include <QString>

// Stands in for the device driver as QML sees it. A test emits its signals by calling them
// (talvik.deviceDiscovered()) and reads the slot calls from the recorder.
class StandInTalvik : public CallRecorder
{
    Q_OBJECT

public:
    using CallRecorder::CallRecorder;

signals:
    void deviceDiscovered();
    void connectionLost();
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
    void extractVentilations() { record("extractVentilations"); }
    void sendDiagnosticOn() { record("sendDiagnosticOn"); }
    void sendDiagnosticOff() { record("sendDiagnosticOff"); }
};
