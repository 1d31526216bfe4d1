#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

constexpr QFileDevice::Permissions Others
    = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// What the program itself writes there; a user's own files in a folder they chose are theirs.
const QStringList OwnFiles{QStringLiteral("*.ini"),      QStringLiteral("*.db"),
                           QStringLiteral("*.db-wal"),   QStringLiteral("*.db-shm"),
                           QStringLiteral("*.db-journal"), QStringLiteral("VexaDebug*.txt"),
                           QStringLiteral("Vexa.lock")};

} // namespace

bool PrivateFiles::OpenToOthers(const QString &path)
{
    return QFileInfo::exists(path) && (QFile::permissions(path) & Others);
}

bool PrivateFiles::CreateOwnerOnly(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return ::close(fd) == 0;
    return errno == EEXIST;
}

QStringList PrivateFiles::Tighten(const QString &folder)
{
    QStringList lines;
    const QFileInfoList files
        = QDir(folder).entryInfoList(OwnFiles, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (!(file.permissions() & Others))
            continue;
        const QString path = file.absoluteFilePath();
        lines << (QFile::setPermissions(path, OwnerOnly)
                      ? QStringLiteral("%1 was readable by other users: it is now readable by "
                                       "its owner only (mode 0600)")
                            .arg(path)
                      : QStringLiteral("%1 is readable by other users; its mode could not be "
                                       "set to 0600")
                            .arg(path));
    }
    return lines;
}

QString PrivateFiles::FolderNote(const QString &folder)
{
    if (!OpenToOthers(folder))
        return {};
    return QStringLiteral("The data folder %1 can be read by other users; it is left as it is. "
                          "To keep its settings, databases and logs private, make it 0700 "
                          "(chmod 700).")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace vexa::platform
