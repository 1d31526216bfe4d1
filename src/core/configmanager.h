#pragma once

#include <QString>

// Reads and writes one INI file of the data folder: integers and strings by section and key.
// Objects are short-lived: construct one for the file, read or write a few keys, let it go.
class CConfigManager
{
public:
    enum Result { Ok = 0, NoFile = 601, WriteFailed = 602 };

    CConfigManager() = default;
    explicit CConfigManager(const QString &fileName);
    virtual ~CConfigManager() = default;

    // Remembers the data folder as the application folder that every file name is relative to.
    static void StoreAppFolder();
    static QString AppFolder();

    void SetFile(const QString &fileName);
    QString FilePath() const { return m_path; }

    int ReadInt(const QString &section, const QString &key, int defaultValue, int &value) const;
    int ReadString(const QString &section, const QString &key, const QString &defaultValue,
                   QString &value) const;
    int WriteString(const QString &section, const QString &key, const QString &value) const;
    int WriteInt(const QString &section, const QString &key, int value) const;

    // Conveniences for callers that only want the value (the default on any failure).
    int Int(const QString &section, const QString &key, int defaultValue) const;
    QString String(const QString &section, const QString &key,
                   const QString &defaultValue = QString()) const;

private:
    QString m_path;
};
