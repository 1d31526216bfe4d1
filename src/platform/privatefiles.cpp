/*
 * Picks out the files of a data folder that the program itself makes, and sets to owner-only mode
 * just those of them that others can reach. IsOwnFile matches fixed names, the debug log pattern
 * and the live SQLite file of each data source with every companion suffix; Tighten walks the
 * folder's plain files and asks it about each file that is open to others.
 */
#include "privatefiles.h"

#include "database.h"
#include "sqlitecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// Every group and other bit: any one of them set means someone besides the owner may read, write
// or enter.
constexpr QFileDevice::Permissions Others
    = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The settings files of the program's components, each named by the component that reads it.
const QStringList SettingsFiles{QStringLiteral("General.ini"),   QStringLiteral("AddressBook.ini"),
                                QStringLiteral("EIM.ini"),       QStringLiteral("Agent.ini"),
                                QStringLiteral("Scheduler.ini"), QStringLiteral("ApptBk.ini"),
                                QStringLiteral("ARS.ini"),       QStringLiteral("CCSurvey.ini"),
                                QStringLiteral("Network.ini")};

// What SQLite, a staged restore and the one-program-per-database lock put beside a database file.
const QStringList DatabaseCompanions{QString(),
                                     QStringLiteral("-wal"),
                                     QStringLiteral("-shm"),
                                     QStringLiteral("-journal"),
                                     QStringLiteral(".restore"),
                                     QStringLiteral(".lock")};

} // namespace

bool PrivateFiles::OpenToOthers(const QString &path)
{
    return QFileInfo::exists(path) && (QFile::permissions(path) & Others);
}

bool PrivateFiles::CreateOwnerOnly(const QString &path)
{
    // O_EXCL ties creation to the mode: an existing file is left with its own mode, and a file
    // made here is 0600 before its first byte is written.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return ::close(fd) == 0;
    // An existing file counts as success; any other failure, such as a missing folder or no
    // permission, gives false.
    return errno == EEXIST;
}

bool PrivateFiles::IsOwnFile(const QString &folder, const QString &fileName)
{
    // Exactly eight digits between the prefix and .txt, so a renamed copy with any other suffix
    // does not count as the program's own.
    static const QRegularExpression DebugLog(QStringLiteral("^VexaDebug[0-9]{8}\\.txt$"));
    if (SettingsFiles.contains(fileName) || fileName == QLatin1String("Vexa.lock")
        || DebugLog.match(fileName).hasMatch())
        return true;
    // The program's own data sources kept as SQLite files in this folder, under whatever name
    // General.ini gives them; a database of another program (the exchange's call log) is not one.
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(fileName));
    // Both paths are cleaned, so redundant separators or dot segments do not stop a match: a live
    // file /d/Main.db matches Main.db-wal in folder /d. A source whose live path is empty matches
    // nothing.
    for (const char *source : {Database::MainSource, Database::ExtSource}) {
        const QString database = SqliteCopy::LiveFile(QLatin1String(source));
        for (const QString &companion : DatabaseCompanions)
            if (!database.isEmpty() && QDir::cleanPath(database + companion) == path)
                return true;
    }
    return false;
}

QStringList PrivateFiles::Tighten(const QString &folder)
{
    QStringList lines;
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (!(file.permissions() & Others) || !IsOwnFile(folder, file.fileName()))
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
    // Empty for a private folder and for a missing one, since OpenToOthers is false for a path
    // that does not exist.
    if (!OpenToOthers(folder))
        return {};
    return QStringLiteral("The data folder %1 can be read by other users; it is left as it is. "
                          "To keep its settings, databases and logs private, make it 0700 "
                          "(chmod 700).")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace vexa::platform
