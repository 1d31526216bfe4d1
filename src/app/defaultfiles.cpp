/*
 * Reads every file in the embedded defaults resource folder, sorted by name, into name and content
 * pairs that seed a new data folder.
 */
#include "defaultfiles.h"

#include <QDir>
#include <QFile>

QList<vexa::platform::DataFolder::DefaultFile> DefaultDataFiles()
{
    Q_INIT_RESOURCE(defaults);
    QList<vexa::platform::DataFolder::DefaultFile> files;
    const QDir dir(QStringLiteral(":/defaults"));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened is left out, and the rest are still returned.
        if (file.open(QIODevice::ReadOnly))
            files.append({name, file.readAll()});
    }
    return files;
}
