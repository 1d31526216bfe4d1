#include "filereplace.h"

#include "privatefiles.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vexa::platform {

bool ReplaceFileContents(const QString &path, const QByteArray &bytes,
                         const std::function<bool()> &beforeRename, QString *error, bool ownerOnly)
{
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    const auto failed = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // Set on the temporary file before a byte is written, so the contents never were readable.
    if (ownerOnly && isNew && !file.setPermissions(PrivateFiles::OwnerOnly)) {
        failed();
        file.cancelWriting();
        return false;
    }
    // write() only fills a buffer: the flush is where a full disk shows.
    if (file.write(bytes) != bytes.size() || !file.flush() || (beforeRename && !beforeRename())) {
        failed();
        file.cancelWriting(); // the temporary file goes, the old one stays
        return false;
    }
    return file.commit() || failed();
}

} // namespace vexa::platform
