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
    platform::Database::ReloadConfig();
}

TempDataFolder::~TempDataFolder()
{
    platform::Database::CloseThreadConnections();
    platform::Database::ReloadConfig();
    platform::DataFolder::SetPath(m_previous);
}

void TempDataFolder::WriteFile(const QString &name, const QByteArray &contents) const
{
    QFile file(File(name));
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
    QByteArray all;
    for (const QString &name :
         QDir(Path()).entryList({QStringLiteral("VexaDebug*.txt")}, QDir::Files, QDir::Name))
        all += ReadFile(name);
    return all;
}

} // namespace vexa::test
