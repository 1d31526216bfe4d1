#pragma once

#include "platform/inifile.h"

#include <QString>

// Reads and writes one INI file of the data folder: integers and strings by section and key.
// Objects are short-lived: construct one for the file, read or write a few keys, let it go.
// Every call goes to the file; a reader of several keys at once takes a Snapshot, which reads
// and parses the file once for all of them.
class CConfigManager
{
public:
    enum Result
    {
        Ok = 0,
        NoFile = 601,
        WriteFailed = 602
    };

    // The file as it was when the snapshot was taken, with the reads of CConfigManager.
    class Snapshot
    {
    public:
        int ReadInt(const QString &section, const QString &key, int defaultValue, int &value) const;
        int ReadString(const QString &section, const QString &key, const QString &defaultValue,
                       QString &value) const;
        // The value only (the default on any failure).
        int Int(const QString &section, const QString &key, int defaultValue) const;
        QString String(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;

    private:
        friend class CConfigManager;
        explicit Snapshot(const QString &path);

        bool m_hasPath;
        vexa::platform::IniFile::Snapshot m_file;
    };

    CConfigManager() = default;
    explicit CConfigManager(const QString &fileName);
    virtual ~CConfigManager() = default;

    // Remembers the data folder as the application folder that every file name is relative to.
    static void StoreAppFolder();
    static QString AppFolder();

    void SetFile(const QString &fileName);
    QString FilePath() const { return m_path; }

    // Reads the file once; an object without a path gives a snapshot whose reads return 601.
    Snapshot TakeSnapshot() const { return Snapshot(m_path); }

    int ReadInt(const QString &section, const QString &key, int defaultValue, int &value) const;
    int ReadString(const QString &section, const QString &key, const QString &defaultValue,
                   QString &value) const;
    // 602 when the file cannot be written (a full disk, a quota, no right to the folder): the
    // file is then as it was, and the failure is in the debug log.
    int WriteString(const QString &section, const QString &key, const QString &value) const;
    int WriteInt(const QString &section, const QString &key, int value) const;

    // Conveniences for callers that only want the value (the default on any failure).
    int Int(const QString &section, const QString &key, int defaultValue) const;
    QString String(const QString &section, const QString &key,
                   const QString &defaultValue = QString()) const;

private:
    QString m_path;
};
