#include "filereplace.h"

#include <QSaveFile>

namespace vexa::platform {

bool ReplaceFileContents(const QString &path, const QByteArray &bytes,
                         const std::function<bool()> &beforeRename, QString *error)
{
    QSaveFile file(path);
    const auto failed = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // write() only fills a buffer: the flush is where a full disk shows.
    if (file.write(bytes) != bytes.size() || !file.flush() || (beforeRename && !beforeRename())) {
        failed();
        file.cancelWriting(); // the temporary file goes, the old one stays
        return false;
    }
    return file.commit() || failed();
}

} // namespace vexa::platform
