/*
 * Reads single text-mode header lines through the shared header parsers and hands back their
 * sender: 0 when the line matches, 1 when it does not.
 */
#include "wcgsmdecoder.h"

#include "textmodereplies.h"

int CWcGSMDecoder::OnListedMessage(const QString &line, QString &sender)
{
    const auto header = vexa::modem::ParseCmglText(line);
    if (!header || header->status != QLatin1String("REC UNREAD"))
        return 1;
    sender = header->sender;
    return 0;
}

int CWcGSMDecoder::OnNewMessage(const QString &line, QString &sender)
{
    const auto header = vexa::modem::ParseCmtText(line);
    if (!header)
        return 1;
    sender = header->sender;
    return 0;
}
