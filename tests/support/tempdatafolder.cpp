/*
 * Points the program's data folder at a fresh temporary directory for the object's life and
 * restores the earlier path after; debug logs there are read back concatenated.
 */
#include "tempdatafolder.h"

#include "platform/database.h"
#include "platform/datafolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vexa::test {

TempDataFolder::TempDataFolder() : m_previous(platform::DataFolder::Path())
{
    EXPECT_TRUE(m_dir.isValid());
    platform::DataFolder::SetPath(m_dir.path());
    // The database configuration is reread from the new folder.
    platform::Database::ReloadConfig();
}

TempDataFolder::~TempDataFolder()
{
    // This thread's connections close before the configuration is reread and the path restored.
    platform::Database::CloseThreadConnections();
    platform::Database::ReloadConfig();
    platform::DataFolder::SetPath(m_previous);
}

void TempDataFolder::WriteFile(const QString &name, const QByteArray &contents) const
{
    QFile file(File(name));
    // ASSERT_TRUE returns from this void function on failure, leaving nothing written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray TempDataFolder::ReadFile(const QString &name) const
{
    QFile file(File(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TempDataFolder::DebugLog() const
{
    return DebugLogIn(Path());
}

QByteArray DebugLogIn(const QString &folder)
{
    QByteArray all;
    const QDir dir(folder);
    // Files join in name order; unreadable ones add nothing, and no match gives an empty array.
    for (const QString &name :
         dir.entryList({QStringLiteral("VexaDebug*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace vexa::test
