#pragma once

#include <QString>
#include <QStringList>

namespace vexa::platform {

// The folder that holds the INI files, databases, debug logs, reports and backups. Resolved once
// at start-up; nothing depends on the working directory.
class DataFolder
{
public:
    // --data DIR wins, then $VEXA_HOME, then ~/.local/share/Vexa.
    static QString Resolve(const QString &commandLineDir);
    static QStringList ArgumentsWithout(const QStringList &arguments, const QString &option);
    static QString OptionValue(const QStringList &arguments, const QString &option);

    static void SetPath(const QString &dir);
    static QString Path();
    static QString FilePath(const QString &fileName);

    // Creates the folder and writes each default file that is missing (name, contents).
    // Returns false with a reason when the folder cannot be created, cannot be written (the
    // NotWritable text) or a file not written.
    struct DefaultFile
    {
        QString name;
        QByteArray contents;
    };
    static bool Ensure(const QList<DefaultFile> &defaults, QString *error = nullptr);
    // "The data folder DIR cannot be written": what the user reads when the program may not
    // write where it keeps its settings and data.
    static QString NotWritable(const QString &dir);
};

} // namespace vexa::platform
