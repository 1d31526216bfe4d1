#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

namespace vexa::platform {

// The head of an HTTP message: its first line split at blanks, and its header fields with the
// names in lower case, in their order.
struct HttpHead
{
    QList<QByteArray> startLine;
    QList<std::pair<QByteArray, QByteArray>> fields;
};

// Reads a head without its closing empty line. Lines without a colon are left out.
HttpHead ParseHttpHead(const QByteArray &head);

} // namespace vexa::platform
