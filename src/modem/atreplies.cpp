#include "atreplies.h"

namespace vexa::modem {

namespace {

const QString Terminator = QStringLiteral("\r\n");
const QString ListingSeparator = QStringLiteral("\r\n+CMGL:");
const QString ListingEnd = QStringLiteral("\r\n\r\nOK");

// The leading decimal digits after any blanks; 0 when there are none.
int LeadingNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text[digits].isDigit()
           && text[digits].unicode() < 128)
        ++digits;
    return digits ? text.left(digits).toInt() : 0;
}

} // namespace

std::optional<int> ParseCmgs(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CMGS:");
    if (at < 0)
        return std::nullopt;
    const QStringView rest = line.mid(at + 6).trimmed();
    if (rest.isEmpty() || !rest[0].isDigit())
        return -1;
    return LeadingNumber(rest);
}

std::optional<int> ParseCmsError(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CMS ERROR:");
    if (at < 0)
        return std::nullopt;
    return LeadingNumber(line.mid(at + 11));
}

std::optional<int> ParseCsq(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CSQ: ");
    if (at < 0)
        return std::nullopt;
    const QStringView rest = line.mid(at + 6);
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    return LeadingNumber(rest.left(comma));
}

std::optional<QString> ParseClip(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CLIP: \"");
    if (at < 0)
        return std::nullopt;
    const QStringView rest = line.mid(at + 8);
    const qsizetype quote = rest.indexOf(u'"');
    if (quote < 0)
        return std::nullopt;
    return rest.left(quote).toString();
}

std::optional<ModemResponse> TakeResponse(QStringView stream, const ResponseLayout &layout)
{
    const qsizetype end = stream.indexOf(Terminator);
    if (end < 0)
        return std::nullopt;
    ModemResponse response;
    response.line = stream.left(end).toString();
    const QStringView rest = stream.mid(end + 2);
    if (response.line.isEmpty()) {
        response.kind = ModemResponse::Empty;
        response.consumed = 2;
    } else if (response.line.contains(u"+CMGL:")) {
        // The PDU runs to the next listed message or to the listing's end, whichever comes first,
        // so a later listing never swallows this one's end marker.
        const qsizetype separator = rest.indexOf(ListingSeparator);
        const qsizetype marker = rest.indexOf(ListingEnd);
        if (separator < 0 && marker < 0)
            return std::nullopt;
        const bool last = marker >= 0 && (separator < 0 || marker < separator);
        if (last) {
            // The marker's own line terminator must have arrived too.
            if (rest.size() < marker + ListingEnd.size() + 2)
                return std::nullopt;
            response.pdu = rest.left(marker).toString();
            response.consumed = int(end + 2 + marker + ListingEnd.size() + 2);
        } else {
            response.pdu = rest.left(separator).toString();
            response.consumed = int(end + 2 + separator + 2);
        }
        response.kind = ModemResponse::Listed;
    } else if (response.line.contains(u"+CMT:")) {
        qsizetype start = 0;
        if (layout.blankLineBeforeCmtPdu) {
            if (rest.size() < 2)
                return std::nullopt;
            if (rest.startsWith(Terminator))
                start = 2;
        }
        const qsizetype pduEnd = rest.indexOf(Terminator, start);
        if (pduEnd < 0)
            return std::nullopt;
        response.pdu = rest.mid(start, pduEnd - start).toString();
        response.kind = ModemResponse::Received;
        response.consumed = int(end + 2 + pduEnd + 2);
    } else {
        response.kind = ModemResponse::Status;
        response.consumed = int(end + 2);
    }
    return response;
}

} // namespace vexa::modem
