/*
 * Keeps a fixed path as a symbolic link to the device's current slave. A new link is made under a
 * temporary name and renamed over the old one, so the path never goes missing.
 */
#include "portlink.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool PortLink::pointAt(const QString &target, QString *error)
{
    // With no path set, there is nothing to do, and the call succeeds.
    if (m_path.isEmpty())
        return true;
    const QFileInfo existing(m_path);
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(m_path);
        return false;
    }
    const QByteArray link = QFile::encodeName(m_path);
    // The process id in the temporary name keeps two simulators sharing a link path from using the
    // same temporary file.
    const QByteArray fresh = link + ".new." + QByteArray::number(qint64(::getpid()));
    ::unlink(fresh.constData());
    if (::symlink(QFile::encodeName(target).constData(), fresh.constData()) != 0) {
        *error = QStringLiteral("cannot create %1: %2").arg(QString::fromLocal8Bit(fresh), systemError());
        return false;
    }
    // rename replaces the old link in one step. On failure, the temporary link is removed and the
    // old one stays.
    if (::rename(fresh.constData(), link.constData()) != 0) {
        *error = QStringLiteral("cannot replace %1: %2").arg(m_path, systemError());
        ::unlink(fresh.constData());
        return false;
    }
    return true;
}

void PortLink::remove()
{
    // A regular file at the path is never removed.
    if (!m_path.isEmpty() && QFileInfo(m_path).isSymLink())
        ::unlink(QFile::encodeName(m_path).constData());
}
