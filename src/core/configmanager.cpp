/*
 * Resolves one INI file name against the process-wide data folder and reads or writes its keys
 * through the platform IniFile. Reads go through a Snapshot, which parses the file when taken;
 * each one-key read here takes a fresh snapshot. Writes go to the file on each call, and a failed
 * write is logged and reported to the thread's CConfigWriteFailures collector. While no data
 * folder is set, SetFile leaves the path empty and every call returns NoFile.
 */
#include "configmanager.h"

#include "configwritefailures.h"
#include "platform/datafolder.h"
#include "resourcehandler.h"

using vexa::platform::DataFolder;
using vexa::platform::IniFile;

CConfigManager::CConfigManager(const QString &fileName)
{
    SetFile(fileName);
}

// The application folder is the data folder, which DataFolder keeps for the whole process; this
// only makes sure one is set (the default place) before the first INI file is used.
void CConfigManager::StoreAppFolder()
{
    // Only a call made while no folder is set resolves the default place; a folder already set is
    // kept.
    if (DataFolder::Path().isEmpty())
        DataFolder::SetPath(DataFolder::Resolve(QString()));
}

QString CConfigManager::AppFolder()
{
    return DataFolder::Path();
}

void CConfigManager::SetFile(const QString &fileName)
{
    const QString folder = AppFolder();
    // An empty folder or file name leaves m_path empty, which makes every read and write return
    // NoFile.
    m_path = folder.isEmpty() || fileName.isEmpty() ? QString() : folder + '/' + fileName;
}

// m_hasPath is recorded apart because the IniFile snapshot is built even for an empty path.
CConfigManager::Snapshot::Snapshot(const QString &path) : m_hasPath(!path.isEmpty()), m_file(path)
{
}

int CConfigManager::Snapshot::ReadInt(const QString &section, const QString &key, int defaultValue,
                                      int &value) const
{
    if (!m_hasPath)
        return NoFile;
    const auto text = m_file.Value(section, key);
    // A present key always goes through IniFile::ParseInt, so the default applies only when the
    // key is absent.
    value = text ? IniFile::ParseInt(*text) : defaultValue;
    return Ok;
}

int CConfigManager::Snapshot::ReadString(const QString &section, const QString &key,
                                         const QString &defaultValue, QString &value) const
{
    if (!m_hasPath)
        return NoFile;
    const auto text = m_file.Value(section, key);
    value = text ? *text : defaultValue; // read whole: values of any length come back unchanged
    return Ok;
}

int CConfigManager::Snapshot::Int(const QString &section, const QString &key,
                                  int defaultValue) const
{
    int value = defaultValue;
    // The result code is ignored: on NoFile the value keeps the default it started with.
    ReadInt(section, key, defaultValue, value);
    return value;
}

QString CConfigManager::Snapshot::String(const QString &section, const QString &key,
                                         const QString &defaultValue) const
{
    QString value = defaultValue;
    ReadString(section, key, defaultValue, value);
    return value;
}

int CConfigManager::ReadInt(const QString &section, const QString &key, int defaultValue,
                            int &value) const
{
    // Each call takes its own snapshot, so reading several keys this way parses the file once per
    // key.
    return TakeSnapshot().ReadInt(section, key, defaultValue, value);
}

int CConfigManager::ReadString(const QString &section, const QString &key,
                               const QString &defaultValue, QString &value) const
{
    return TakeSnapshot().ReadString(section, key, defaultValue, value);
}

int CConfigManager::WriteString(const QString &section, const QString &key,
                                const QString &value) const
{
    if (m_path.isEmpty())
        return NoFile;
    QString error;
    if (IniFile::Write(m_path, section, key, value, &error))
        return Ok;
    CResourceHandler::GetInstance()->Log(
        CDebugTool::Attention,
        QStringLiteral("Error in writing to configuration file! %1 [%2] %3: %4")
            .arg(m_path, section, key, error));
    // After logging, the path goes to this thread's innermost failure collector, if one is open,
    // so a caller that ignores the return value can still learn of the failure.
    CConfigWriteFailures::Record(m_path);
    return WriteFailed;
}

int CConfigManager::WriteInt(const QString &section, const QString &key, int value) const
{
    return WriteString(section, key, QString::number(value));
}

int CConfigManager::Int(const QString &section, const QString &key, int defaultValue) const
{
    return TakeSnapshot().Int(section, key, defaultValue);
}

QString CConfigManager::String(const QString &section, const QString &key,
                               const QString &defaultValue) const
{
    return TakeSnapshot().String(section, key, defaultValue);
}
