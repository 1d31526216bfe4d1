#include "filereplace.h"

#include <QSaveFile>

namespace vexa::core {

bool ReplaceFileContents(const QString &path, const QByteArray &bytes,
                         const std::function<bool()> &beforeRename)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush() || (beforeRename && !beforeRename())) {
        file.cancelWriting(); // the temporary file goes, the old one stays
        return false;
    }
    return file.commit();
}

} // namespace vexa::core
