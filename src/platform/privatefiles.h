#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace vexa::platform {

// The program's files in its data folder (settings, databases, debug logs) hold customers'
// numbers and messages and may hold passwords: they are their owner's alone, mode 0600, and a data
// folder the program creates is 0700. A folder the user chose stays as it is; the program only
// says when others can read it.
class PrivateFiles
{
public:
    static constexpr QFileDevice::Permissions OwnerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions OwnerOnlyFolder
        = OwnerOnly | QFileDevice::ExeOwner;

    // Whether anyone but the owner may read, write or enter the file or folder.
    static bool OpenToOthers(const QString &path);
    // Creates an empty file with mode 0600 where none is, so what is written into it next (an
    // SQLite database, a log) never was readable by others. False when it cannot be made.
    static bool CreateOwnerOnly(const QString &path);
    // Whether a file of the data folder is one the program itself makes and names: its settings
    // files, the SQLite files of its own data sources with their journals, their lock and a
    // restore waiting for the next start, its daily debug logs and its instance lock. Another
    // program's database or a desktop.ini in a folder the user chose is not.
    static bool IsOwnFile(const QString &folder, const QString &fileName);
    // Makes the program's own files in the folder 0600 where others could reach them, as files an
    // older version left are; every other file keeps its mode. Gives one log line per file
    // changed or that could not be changed.
    static QStringList Tighten(const QString &folder);
    // A line for the log when others may read or enter the data folder; empty when they may not.
    static QString FolderNote(const QString &folder);
};

} // namespace vexa::platform
