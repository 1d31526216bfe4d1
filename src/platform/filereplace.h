#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace vexa::core {

// Replaces a file's contents as one step: the bytes go to a temporary file beside it, which is
// renamed over the old file only once it is complete. A failure at any point, or a
// beforeRename that returns false, leaves the old file as it was.
bool ReplaceFileContents(const QString &path, const QByteArray &bytes,
                         const std::function<bool()> &beforeRename = {});

} // namespace vexa::core
