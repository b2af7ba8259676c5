#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

// A firmware package folder for the controller's checks: an image that starts with the given
// version text, its SHA-256 as sha256sum writes it and, unless left out, a signature file.
// Returns the folder's path.
inline QString writePackageFolder(const QString &folder, const QByteArray &imageVersion,
                                  bool withSignature = true)
{
    QDir().mkpath(folder);
    const QByteArray image = imageVersion + QByteArray(3000, '\x11');
    QFile bin(folder + "/qln-wqx.bin");
    bin.open(QIODevice::WriteOnly);
    bin.write(image);
    QFile hashFile(folder + "/qln-wqx.hash");
    hashFile.open(QIODevice::WriteOnly);
    hashFile.write(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex() + "  qln-wqx.bin\n");
    if (withSignature) {
        QFile sign(folder + "/qln-wqx.sign");
        sign.open(QIODevice::WriteOnly);
        sign.write(QByteArray(64, '\x5A').toHex() + "\n");
    }
    return folder;
}
