#pragma once

#include <QByteArray>
#include <QString>

namespace vexa::core {

// Writes a DIB (see dib.h) as a baseline JPEG file through libjpeg at the given quality (0 to
// 100). TRUE when written. FALSE with error set otherwise: "Invalid input data" (quality out of
// range, no DIB, no file name), "Invalid bitmap bit count", "Cannot open " and the file name, or
// the library's own message, which the user also sees as a notice captioned "JPEG Error".
int WriteJpegFile(const QByteArray &dib, int quality, const QString &fileName, QString &error);

} // namespace vexa::core
