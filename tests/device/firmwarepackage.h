#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Runs a program to its end; its standard output, or an empty array with `error` set.
inline QByteArray runProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
                             QString *error)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 process.errorString() + QLatin1Char(' ') +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

inline bool writeFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An ECDSA P-256 key pair made by openssl, as a maker would sign its images with.
struct SigningKey
{
    bool make(QString *error)
    {
        if (!dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        runProgram(
            QStringLiteral("openssl"),
            {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", privatePath()},
            dir.path(), error);
        if (error->isEmpty())
            runProgram(QStringLiteral("openssl"),
                       {"pkey", "-in", privatePath(), "-pubout", "-out", publicPath()}, dir.path(), error);
        return error->isEmpty();
    }
    QString privatePath() const { return dir.filePath(QStringLiteral("key.pem")); }
    QString publicPath() const { return dir.filePath(QStringLiteral("public.pem")); }

    QTemporaryDir dir;
};

// A firmware package folder made as a user gets it: the image "qln-wqx.bin", its hash file
// written by sha256sum and its signature file holding openssl's signature in hexadecimal.
class FirmwarePackage
{
public:
    enum class HashLine {
        Sha256sum,  // "digest  qln-wqx.bin" as sha256sum prints it
        DigestOnly, // the digest and a line feed
    };

    bool make(const SigningKey &key, const QByteArray &image, HashLine hashLine, QString *error)
    {
        m_key = &key;
        if (!writeFile(imagePath(), image)) {
            *error = QStringLiteral("cannot write the image");
            return false;
        }
        QByteArray sum = runProgram(QStringLiteral("sha256sum"), {imageName()}, m_dir.path(), error);
        if (!error->isEmpty())
            return false;
        if (hashLine == HashLine::DigestOnly)
            sum = sum.left(sum.indexOf(' ')) + '\n';
        const QByteArray signatureBytes =
            runProgram(QStringLiteral("openssl"),
                       {"dgst", "-sha256", "-sign", key.privatePath(), imageName()}, m_dir.path(), error);
        if (!error->isEmpty())
            return false;
        m_hashLine = sum;
        if (!writeFile(filePath("qln-wqx.hash"), sum) ||
            !writeFile(filePath("qln-wqx.sign"), signatureBytes.toHex() + '\n')) {
            *error = QStringLiteral("cannot write the package files");
            return false;
        }
        return true;
    }

    // Whether openssl accepts the bytes as a signature of the image with the key's public half.
    bool isSignatureOfImage(const QByteArray &signatureBytes, QString *error) const
    {
        const QString signaturePath = m_key->dir.filePath(QStringLiteral("received.sig"));
        if (!writeFile(signaturePath, signatureBytes)) {
            *error = QStringLiteral("cannot write the signature");
            return false;
        }
        const QByteArray answer = runProgram(
            QStringLiteral("openssl"),
            {"dgst", "-sha256", "-verify", m_key->publicPath(), "-signature", signaturePath, imageName()},
            m_dir.path(), error);
        return error->isEmpty() && answer.startsWith("Verified OK");
    }

    // The folder as the UI's folder dialog gives it.
    QString url() const { return QUrl::fromLocalFile(m_dir.path()).toString(); }
    QString filePath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QByteArray hashLine() const { return m_hashLine; }

    static QString imageName() { return QStringLiteral("qln-wqx.bin"); }
    QString imagePath() const { return m_dir.filePath(imageName()); }

private:
    QTemporaryDir m_dir;
    const SigningKey *m_key = nullptr;
    QByteArray m_hashLine;
};

// Image bytes that differ from packet to packet.
inline QByteArray imageBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 value = 0x2545F491u ^ quint32(size);
    for (int i = 0; i < size; ++i) {
        value = value * 1664525u + 1013904223u;
        bytes[i] = char(value >> 24);
    }
    return bytes;
}
