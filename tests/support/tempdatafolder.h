#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vexa::test {

// A fresh data folder for one test: installed as the process's data folder for the test's life,
// removed with everything in it afterwards.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();
    QString Path() const { return m_dir.path(); }
    QString File(const QString &name) const { return m_dir.filePath(name); }
    void WriteFile(const QString &name, const QByteArray &contents) const;
    QByteArray ReadFile(const QString &name) const;
    // Every daily debug log in the folder, oldest first, as one text.
    QByteArray DebugLog() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Every daily debug log in a data folder (another program's), oldest first, as one text.
QByteArray DebugLogIn(const QString &folder);

} // namespace vexa::test
