/*
 * Cuts a modem's text stream into responses and reads the fields of single reply lines.
 * TakeResponse takes the prompt, one line, or a message header with its PDU line from the front of
 * the buffer, and returns how many characters it used, or nothing until the whole response has
 * arrived. It passes over vendor status lines through VendorReportsAhead and IsVendorReport. The
 * Parse functions each read one line and share LeadingNumber, which turns a missing or non-numeric
 * field into 0.
 */
#include "atreplies.h"

#include <QRegularExpression>
#include <cctype>

namespace vexa::modem {

namespace {

const QString Terminator = QStringLiteral("\r\n");

// The leading decimal digits after any blanks; 0 when there are none.
int LeadingNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype digits = 0;
    // At most nine ASCII digits are read, so the value stays below 1,000,000,000 and fits an int:
    // "5x" gives 5 and "abc" gives 0.
    while (digits < text.size() && digits < 9 && text[digits].isDigit()
           && text[digits].unicode() < 128)
        ++digits;
    return digits ? text.left(digits).toInt() : 0;
}

bool IsHexText(QStringView text)
{
    // An empty text counts as hex, so an empty PDU line is still taken as that record's empty PDU.
    for (const QChar c : text)
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return false;
    return true;
}

} // namespace

std::optional<int> ParseCmgs(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CMGS:");
    if (at < 0)
        return std::nullopt;
    // 6 is the length of "+CMGS:". "+CMGS: 17" gives 17, while nothing or a non-digit after the
    // prefix gives -1 rather than nothing.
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

std::optional<FinalResult> ParseFinalResult(QStringView line)
{
    // Unlike ParseCmsError, the error prefixes must start the trimmed line, so a line that only
    // contains one is no final result.
    line = line.trimmed();
    if (line == u"OK")
        return FinalResult{FinalResult::Ok, 0};
    if (line == u"ERROR")
        return FinalResult{FinalResult::Error, 0};
    for (const auto &[prefix, kind] : {std::pair{u"+CMS ERROR:", FinalResult::CmsError},
                                       std::pair{u"+CME ERROR:", FinalResult::CmeError}}) {
        const QStringView head(prefix);
        if (line.startsWith(head))
            return FinalResult{kind, LeadingNumber(line.mid(head.size()))};
    }
    return std::nullopt;
}

std::optional<StoredMessage> ParseCmti(QStringView line)
{
    line = line.trimmed();
    if (!line.startsWith(u"+CMTI:"))
        return std::nullopt;
    const QStringView rest = line.mid(6).trimmed();
    // The index comes after the last comma: "+CMTI: \"SM\",3" gives memory SM and index 3. An
    // index of 0 or text that is not a number gives nothing.
    const qsizetype comma = rest.lastIndexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView indexText = rest.mid(comma + 1).trimmed();
    bool ok = false;
    const int index = indexText.toInt(&ok);
    if (!ok || index < 1)
        return std::nullopt;
    QStringView memory = rest.left(comma).trimmed();
    if (memory.size() >= 2 && memory.startsWith(u'"') && memory.endsWith(u'"'))
        memory = memory.mid(1, memory.size() - 2);
    return StoredMessage{memory.toString(), index};
}

bool IsUnsolicited(QStringView line)
{
    line = line.trimmed();
    // Any line that starts with "^" or "*" counts here, even one that IsVendorReport would reject.
    // The bare call words must be the whole line.
    static const char16_t *const prefixes[]
        = {u"+CMT:",   u"+CMTI:", u"+CDS:",   u"+CDSI:", u"+CBM:", u"+CLIP:",
           u"+CRING:", u"+CREG:", u"+CGREG:", u"+CUSD:", u"^",     u"+QIND:",
           u"*",       u"+PBREADY"};
    for (const char16_t *prefix : prefixes)
        if (line.startsWith(QStringView(prefix)))
            return true;
    return line == u"RING" || line == u"NO CARRIER" || line == u"BUSY" || line == u"NO ANSWER";
}

bool IsVendorReport(QStringView line)
{
    static const QRegularExpression Report(QStringLiteral("^(?:[\\^*][A-Z][A-Z0-9_]*:|\\+QIND:)"));
    return Report.match(line).hasMatch();
}

std::optional<qsizetype> VendorReportsAhead(QStringView rest)
{
    qsizetype skipped = 0;
    for (;;) {
        // A leading CR LF is stepped over as the empty line before a report. Trace with
        // "\r\n^RSSI:14\r\n0791...\r\n": at is 2, the line is a report, and skipped becomes
        // 2+8+2=12. In the next round at is 12, "0791..." is no report, and 12 is returned.
        const qsizetype at = skipped + (rest.mid(skipped).startsWith(Terminator) ? 2 : 0);
        const QStringView ahead = rest.mid(at);
        const qsizetype end = ahead.indexOf(Terminator);
        if (end < 0) {
            // An empty line with nothing after it yet, or the start of a line that may be a
            // report: what it is shows only once more has come.
            const bool undecided = ahead.isEmpty()
                                       ? at > skipped
                                       : ahead.startsWith(u'^') || ahead.startsWith(u'*')
                                             || QStringView(u"+QIND:").startsWith(ahead)
                                             || ahead.startsWith(u"+QIND:");
            // A lone trailing CR LF, or an unfinished line that starts like a report (a partial
            // "+QI" included), makes the caller wait. Any other unfinished line ends the count.
            if (undecided)
                return std::nullopt;
            return skipped;
        }
        if (!IsVendorReport(ahead.left(end)))
            return skipped;
        skipped = at + end + 2;
    }
}

std::optional<ModemResponse> TakePrompt(QStringView stream)
{
    if (!stream.startsWith(u"> "))
        return std::nullopt;
    ModemResponse response;
    response.kind = ModemResponse::Prompt;
    response.consumed = 2;
    return response;
}

std::optional<ModemResponse> TakeResponse(QStringView stream, const ResponseLayout &layout)
{
    // The prompt is checked first, because no CR LF follows it while the modem waits for the
    // message.
    if (auto prompt = TakePrompt(stream))
        return prompt;
    const qsizetype end = stream.indexOf(Terminator);
    if (end < 0)
        return std::nullopt;
    ModemResponse response;
    response.line = stream.left(end).toString();
    const QStringView rest = stream.mid(end + 2);
    // Any line containing +CMT: is taken as received, ahead of the +CMGL: and +CMGR: checks.
    const bool received = response.line.contains(u"+CMT:");
    if (response.line.isEmpty()) {
        response.kind = ModemResponse::Empty;
        response.consumed = int(end + 2);
    } else if (received || response.line.contains(u"+CMGL:") || response.line.contains(u"+CMGR:")) {
        // In PDU mode the PDU is the one line after its header; an empty one stays empty. A
        // vendor's status line printed between the two is no PDU and is passed over.
        const std::optional<qsizetype> reports = VendorReportsAhead(rest);
        if (!reports)
            return std::nullopt;
        qsizetype start = *reports;
        // When fewer than two characters follow the reports, it is not yet known whether an empty
        // line comes, so the call waits. When that empty line is there, one CR LF is skipped.
        if (received && layout.blankLineBeforeCmtPdu) {
            if (rest.size() < start + 2)
                return std::nullopt;
            if (rest.mid(start).startsWith(Terminator))
                start += 2;
        }
        const qsizetype pduEnd = rest.indexOf(Terminator, start);
        if (pduEnd < 0)
            return std::nullopt;
        const QStringView pdu = rest.mid(start, pduEnd - start).trimmed();
        response.kind = received                            ? ModemResponse::Received
                        : response.line.contains(u"+CMGL:") ? ModemResponse::Listed
                                                            : ModemResponse::ReadBack;
        if (IsHexText(pdu)) {
            response.pdu = pdu.toString();
            // pduEnd counts from rest, which starts end+2 into the stream, so this drops the
            // header, the reports, the PDU and its CR LF. A 10-character header with a PDU line
            // ending at 40 gives 10+2+40+2=54.
            response.consumed = int(end + 2 + pduEnd + 2);
        } else {
            // A record without its PDU line (an emptied slot): the next line is the modem's own,
            // a final result or the next header, and is left for the next call.
            response.consumed = int(end + 2);
        }
    } else {
        // Results, echoes and unsolicited lines each come out as one Status line, and the caller
        // tells them apart.
        response.kind = ModemResponse::Status;
        response.consumed = int(end + 2);
    }
    return response;
}

} // namespace vexa::modem
