#pragma once

#include <QString>

// A fixed path kept as a symbolic link to the current slave of the simulated device, so that a
// user can give one port name whatever pseudo-terminal the device got.
class PortLink
{
public:
    void setPath(const QString &path) { m_path = path; }
    QString path() const { return m_path; }
    bool isSet() const { return !m_path.isEmpty(); }

    // Points the link at the target, replacing an older link in one step; a file at the path
    // that is not a symbolic link is left alone and makes this fail.
    bool pointAt(const QString &target, QString *error);
    // Removes the link (only a symbolic link).
    void remove();

private:
    QString m_path;
};
