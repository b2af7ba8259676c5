// The firmware update dialogue: package loading, the answers to its steps and its outcome.
#include "talvik.h"

#include "command_handler.h"
#include "firmwarefiles.h"
#include "localfilename.h"
#include "talviklog.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

using TalvikLog::log;

namespace {
// A few lines of the update pad the tag one column less.
const QString narrowLogTag = logTag("Talvik", 23);
const QString packageLogTag = logTag("Brindock");

void logNarrow(const QString &message)
{
    qDebug().noquote() << narrowLogTag + message;
}

// The first line of a package text file up to its first blank, as bytes.
QByteArray firstHexField(QFile &file)
{
    return QByteArray::fromHex(file.readLine().split(' ').first());
}

// Opens the files in order, stopping at the first that fails; returns it, or null.
QFile *firstFailingToOpen(std::initializer_list<QFile *> files)
{
    for (QFile *file : files) {
        if (!file->open(QIODevice::ReadOnly))
            return file;
    }
    return nullptr;
}
} // namespace

void Talvik::updateSetHash(QByteArray hash)
{
    this->hash = hash;
}

void Talvik::updateSetSignature(QByteArray signature)
{
    this->signature = signature;
}

void Talvik::updateSetFirmware(QByteArray firmware)
{
    this->firmware = firmware;
    firmwareOffset = 0;
    log(QStringLiteral("Firmware size: ") + QString::number(firmware.size()));
}

QString Talvik::updateDevice(QString path)
{
    if (isClosed())
        return QString();
    QFile hashFile(computelocalFilename(path, firmwareHashFileName));
    QFile signatureFile(computelocalFilename(path, firmwareSignatureFileName));
    QFile imageFile(computelocalFilename(path, firmwareImageFileName));
    if (QFile *failed = firstFailingToOpen({&hashFile, &signatureFile, &imageFile})) {
        qDebug().noquote() << packageLogTag + QStringLiteral("Error: cannot open file");
        // A file that is there but unreadable ends the update the user asked for.
        if (failed->exists())
            emit updateFailed();
        return QStringLiteral("badFile");
    }
    const QByteArray newHash = firstHexField(hashFile);
    const QByteArray newSignature = firstHexField(signatureFile);
    const QByteArray image = imageFile.readAll();
    if (image.isEmpty()) {
        qDebug().noquote() << packageLogTag + QStringLiteral("Error: empty firmware image");
        emit updateFailed();
        return QStringLiteral("badFile");
    }
    hash = newHash;
    signature = newSignature;
    updateSetFirmware(image);
    updateRequest();
    emit startUpdate();
    return QStringLiteral("updated");
}

void Talvik::handleSignatureAnswer(const CommandTable::TakenAnswer &answer)
{
    {
        QDebug line = qDebug().noquote().nospace();
        line << narrowLogTag << "handleCommandReceivedStr signature reponse received with parameter: ";
        line.quote() << answer.text;
    } // written here, before what follows logs
    if (stateMachine->getState() != StateMachine::AskingForUpdateSignature) {
        // Late, after the update has ended: it must not start sending the image.
        log(QStringLiteral("handleCommandReceivedStr signature answer ignored: no update step awaits it"));
        return;
    }
    if (answer.accepted) {
        signatureEraseTimer->stop();
        updateFirmware();
    } else {
        signatureEraseTimer->start();
    }
}

void Talvik::handleFirmwarePacketAnswer(const CommandTable::TakenAnswer &answer)
{
    // Any answer but "validated" leaves the response timer running: the packet is sent again.
    if (!answer.accepted)
        return;
    firmwareOffset += nextFirmwarePacketSize();
    logNarrow(QStringLiteral("handleCommandReceivedStr firmware packet ") + QString::number(firmwareOffset) +
              QStringLiteral(" sent"));
    const int progress = firmware.isEmpty() ? 100 : int(qint64(firmwareOffset) * 100 / firmware.size());
    logNarrow(QStringLiteral("handleCommandReceivedStr upload progress: ") + QString::number(progress) +
              QStringLiteral("%"));
    emit updateProgress(progress);
    if (firmwareOffset < firmware.size())
        updateFirmware();
    else
        updateExit();
}

void Talvik::handleExitAnswer(const CommandTable::TakenAnswer &answer)
{
    if (!exitAnswerTimer->isActive()) {
        // The update has already been reported; one outcome per update.
        log(QStringLiteral("handleCommandReceivedStr exit answer ignored: no update exit awaits it"));
        return;
    }
    if (answer.accepted)
        reportUpdateSuccesful();
    else
        reportUpdateFailed();
    stateMachine->setIdle();
}

bool Talvik::isExitAnswerAwaited() const
{
    return exitAnswerTimer->isActive();
}

void Talvik::handleSignatureEraseDidNotArrive()
{
    if (isClosed())
        return;
    log(QStringLiteral("handleSignatureEraseDidNotArrive"));
    reportUpdateFailed();
    stateMachine->setIdle();
}

void Talvik::handleExitDidNotRespond()
{
    if (isClosed())
        return;
    log(QStringLiteral("handleExitDidNotRespond"));
    reportUpdateFailed();
}

bool Talvik::updateAnswerAwaited() const
{
    return signatureEraseTimer->isActive() || exitAnswerTimer->isActive();
}

void Talvik::reportUpdateFailed()
{
    signatureEraseTimer->stop();
    exitAnswerTimer->stop();
    emit updateFailed();
}

void Talvik::reportUpdateSuccesful()
{
    signatureEraseTimer->stop();
    exitAnswerTimer->stop();
    emit updateSuccesful();
}
