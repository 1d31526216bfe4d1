/*
 * Writes a report under a temporary name beside its target and renames it over the target only
 * when PutInPlace succeeds; otherwise the destructor deletes it.
 */
#include "pendingfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

namespace vexa::ui {

PendingFile::PendingFile(const QString &target, const QString &suffix) : m_target(target)
{
    // A free name in the target's folder; the writers make the file themselves.
    QTemporaryFile probe(
        QFileInfo(target).dir().filePath(QStringLiteral(".vexa-report-XXXXXX") + suffix));
    // The probe is removed again when it goes out of scope, so only its free name is kept for the
    // writers.
    if (probe.open())
        m_path = probe.fileName();
}

PendingFile::~PendingFile()
{
    // An empty path means no name was found, so there is nothing to remove.
    if (!m_placed && !m_path.isEmpty())
        QFile::remove(m_path);
}

bool PendingFile::PutInPlace(QString &error)
{
    // Sets owner read-write and read for group and others, whatever permissions the writer created
    // the file with.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code failure;
    // The temporary file sits in the target's folder, and rename replaces any existing target.
    std::filesystem::rename(m_path.toStdString(), m_target.toStdString(), failure);
    if (failure) {
        error = QString::fromStdString(failure.message());
        return false;
    }
    m_placed = true;
    return true;
}

} // namespace vexa::ui
