#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace vexa::platform {

// Replaces a file's contents as one step: the bytes go to a temporary file beside it, which is
// renamed over the old file only once it is complete. A failure at any point (a full disk or a
// quota included: the buffered bytes are flushed and checked before the rename), or a
// beforeRename that returns false, leaves the old file as it was; *error then says why.
// An existing file keeps its mode; a new one gets the umask's, or 0600 when ownerOnly is set.
bool ReplaceFileContents(const QString &path, const QByteArray &bytes,
                         const std::function<bool()> &beforeRename = {}, QString *error = nullptr,
                         bool ownerOnly = false);

} // namespace vexa::platform
