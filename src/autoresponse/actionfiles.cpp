/*
 * Turns file names from action parameters into paths, and checks that workbooks can be opened.
 */
#include "actionfiles.h"

#include "platform/datafolder.h"

#include <QDir>
#include <QFile>

namespace actionfiles {

namespace {

bool CanRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

QString Resolve(const QString &name)
{
    // An empty name is returned empty rather than becoming the data folder itself.
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return vexa::platform::DataFolder::FilePath(name);
}

bool WorkbookExists(const QString &path)
{
    if (CanRead(path))
        return true;
    // Example: if "sales.xls" cannot be read, "sales.xlsx" is tried; chopped(4) removes the four
    // characters of ".xls".
    return path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
           && CanRead(path.chopped(4) + QLatin1String(".xlsx"));
}

} // namespace actionfiles
