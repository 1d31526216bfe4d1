/*
 * Splits the head at line feeds, and trimming drops each carriage return. The first line becomes
 * blank-separated words, and each later line with a colon becomes a lowercased name and a trimmed
 * value.
 */
#include "httphead.h"

namespace vexa::platform {

HttpHead ParseHttpHead(const QByteArray &head)
{
    HttpHead parsed;
    const QList<QByteArray> lines = head.split('\n');
    parsed.startLine = lines.value(0).trimmed().split(' ');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon >= 0)
            parsed.fields.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    return parsed;
}

} // namespace vexa::platform
