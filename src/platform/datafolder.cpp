/*
 * Finds, records and prepares the folder where the program keeps its data. Resolve picks the
 * directory from a command-line value, then the VEXA_HOME environment variable, then a folder
 * under the home directory. OptionValue and ArgumentsWithout read that option from an argument
 * list and remove it. SetPath stores the cleaned absolute path in a mutex-guarded global, which
 * Path and FilePath read from any thread and which stays empty until SetPath runs. Ensure then
 * uses that path to create the folder, check that it can be written and add any default files that
 * are missing.
 */
#include "datafolder.h"

#include "filereplace.h"
#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <unistd.h>

namespace vexa::platform {

namespace {
std::mutex g_pathLock;
// Empty until SetPath runs; every read and write goes through g_pathLock.
QString g_path;
} // namespace

// A relative value is made absolute against the working directory at the time of the call: "data"
// with /tmp as the working directory gives /tmp/data.
QString DataFolder::Resolve(const QString &commandLineDir)
{
    if (!commandLineDir.isEmpty())
        return QDir(commandLineDir).absolutePath();
    const QString env = qEnvironmentVariable("VEXA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QDir::homePath() + QStringLiteral("/.local/share/Vexa");
}

// Both "--data DIR" and "--data=DIR" are accepted, and the first match wins. For {"--data=/x"},
// mid(6 + 1) gives "/x". A bare option as the last argument has no value, so the result is empty.
QString DataFolder::OptionValue(const QStringList &arguments, const QString &option)
{
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            return arguments[i].mid(option.size() + 1);
    }
    return {};
}

QStringList DataFolder::ArgumentsWithout(const QStringList &arguments, const QString &option)
{
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == option) {
            // Also skips the option's value. When the option is the last argument, this just ends
            // the loop.
            ++i;
            continue;
        }
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            continue;
        rest << arguments[i];
    }
    return rest;
}

void DataFolder::SetPath(const QString &dir)
{
    std::lock_guard lock(g_pathLock);
    // Cleaning removes ".." parts and a trailing slash, so "/a/b/../c/" is stored as "/a/c".
    g_path = QDir::cleanPath(QDir(dir).absolutePath());
}

QString DataFolder::Path()
{
    std::lock_guard lock(g_pathLock);
    return g_path;
}

QString DataFolder::FilePath(const QString &fileName)
{
    const QString dir = Path();
    // Before SetPath, this gives an empty string rather than a root-relative "/name".
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + fileName;
}

bool DataFolder::Ensure(const QList<DefaultFile> &defaults, QString *error)
{
    const QString dir = Path();
    // A folder the program makes is its owner's alone; one that exists is the user's choice and
    // stays as it is.
    const bool made = !dir.isEmpty() && !QFileInfo::exists(dir)
                      && QDir().mkpath(QFileInfo(dir).absolutePath())
                      && QDir().mkdir(dir, PrivateFiles::OwnerOnlyFolder);
    // Fails on an empty path, or when creation failed and no directory stands there, such as a
    // plain file at that path. A folder made by another process in the meantime passes the isDir
    // check.
    if (dir.isEmpty() || (!made && !QFileInfo(dir).isDir())) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(dir);
        return false;
    }
    // Settings, databases, logs and the instance lock are all written here: a folder the
    // program may only read is said to be so, not mistaken for another running copy.
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) != 0) {
        if (error)
            *error = NotWritable(dir);
        return false;
    }
    for (const DefaultFile &file : defaults) {
        const QString path = dir + QLatin1Char('/') + file.name;
        // An existing file is never overwritten, so its contents on disk are kept.
        if (QFile::exists(path))
            continue;
        QString reason;
        // The first file that cannot be written stops the loop; files written before it stay.
        if (!ReplaceFileContents(path, file.contents, {}, &reason, true)) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
            return false;
        }
    }
    return true;
}

QString DataFolder::NotWritable(const QString &dir)
{
    return QStringLiteral("The data folder %1 cannot be written")
        .arg(QDir::toNativeSeparators(dir));
}

} // namespace vexa::platform
