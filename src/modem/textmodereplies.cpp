#include "textmodereplies.h"

#include "codec/gsmalphabet.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace vexa::modem {

namespace {

const QString Terminator = QStringLiteral("\r\n");

// The fields after the header's name, split at commas outside double quotes, quotes kept.
// Nothing when a quote is left open.
std::optional<QList<QStringView>> Fields(QStringView text)
{
    QList<QStringView> fields;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == u',' && !quoted) {
            fields << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    if (quoted)
        return std::nullopt;
    fields << text.mid(start).trimmed();
    return fields;
}

// The text inside a field's double quotes; the field itself when it has none.
QString Unquoted(QStringView field)
{
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        return field.mid(1, field.size() - 2).toString();
    return field.toString();
}

// A length field: 0 to MaxTextLength, else -1.
int LengthField(QStringView field)
{
    bool ok = false;
    const int length = field.toInt(&ok);
    return ok && length >= 0 && length <= MaxTextLength ? length : -1;
}

// Where a message's text lies in the rest after its header line: the text's start, its end and
// the characters the whole takes (its terminator included). Nothing while it has not arrived.
struct Span
{
    qsizetype start = 0;
    qsizetype size = 0;
    qsizetype consumed = 0;
};

// The text followed by its line terminator, right after the header or after one empty line;
// nothing when the rest is not of that shape (or not all there yet).
std::optional<Span> ExactText(QStringView rest, qsizetype length)
{
    if (rest.size() >= length + 2 && rest.mid(length, 2) == Terminator)
        return Span{0, length, length + 2};
    if (rest.startsWith(Terminator) && rest.size() >= length + 4
        && rest.mid(length + 2, 2) == Terminator)
        return Span{2, length, length + 4};
    return std::nullopt;
}

std::optional<Span> Shifted(std::optional<Span> span, qsizetype by)
{
    if (span) {
        span->start += by;
        span->consumed += by;
    }
    return span;
}

std::optional<Span> TextOfLength(QStringView rest, qsizetype length)
{
    // A vendor's status line the modem printed between the header and the text: the text is the
    // length after it, when that is where it ends.
    const std::optional<qsizetype> reports = VendorReportsAhead(rest);
    if (!reports)
        return std::nullopt;
    if (*reports > 0) {
        if (auto text = ExactText(rest.mid(*reports), length))
            return Shifted(text, *reports);
        if (rest.size() < *reports + length + 2 && !ExactText(rest, length))
            return std::nullopt; // the text after the report has not all come
    }
    if (auto text = ExactText(rest, length))
        return text;
    if (rest.size() < length + 2 || (rest.startsWith(Terminator) && rest.size() < length + 4))
        return std::nullopt;
    // The modem counted otherwise: exactly the length is the text, and what follows is read as
    // lines of its own.
    return Span{0, length, length};
}

std::optional<Span> NextLineText(QStringView rest)
{
    qsizetype start = 0;
    qsizetype end = rest.indexOf(Terminator);
    if (end < 0)
        return std::nullopt;
    if (end == 0) {
        start = 2;
        end = rest.indexOf(Terminator, start);
        if (end < 0)
            return std::nullopt;
    }
    return Span{start, end - start, end + 2};
}

// A text told by what follows it (no length) ends before the vendor reports, each on its line,
// that the modem printed after it: the size without them.
qsizetype WithoutTrailingReports(QStringView text)
{
    qsizetype size = text.size();
    for (;;) {
        const qsizetype lineStart = text.left(size).lastIndexOf(Terminator);
        if (lineStart < 0 || !IsVendorReport(text.mid(lineStart + 2, size - lineStart - 2)))
            return size;
        size = lineStart;
        if (text.left(size).endsWith(Terminator))
            size -= 2; // the text's own line end before a report framed by an empty line
    }
}

std::optional<Span> ListedTextUntilNext(QStringView rest)
{
    static const QString separator = QStringLiteral("\r\n+CMGL:");
    static const QString endMarker = QStringLiteral("\r\n\r\nOK");
    qsizetype end = rest.indexOf(separator);
    if (end < 0)
        end = rest.indexOf(endMarker);
    if (end < 0)
        return std::nullopt;
    return Span{0, WithoutTrailingReports(rest.left(end)), end + 2};
}

} // namespace

std::optional<TextHeader> ParseCmtText(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CMT: \"");
    if (at < 0)
        return std::nullopt;
    const auto fields = Fields(line.mid(at + 6));
    if (!fields)
        return std::nullopt;
    TextHeader header;
    header.sender = Unquoted(fields->at(0));
    header.stamp = Unquoted(fields->value(2));
    // With the header's details the length is the eleventh value, the last.
    if (fields->size() >= 10)
        header.length = LengthField(fields->last());
    return header;
}

std::optional<TextHeader> ParseCmglText(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CMGL:");
    if (at < 0)
        return std::nullopt;
    const auto fields = Fields(line.mid(at + 6));
    if (!fields || fields->size() < 3 || !fields->at(1).startsWith(u'"')
        || !fields->at(2).startsWith(u'"'))
        return std::nullopt;
    TextHeader header;
    header.status = Unquoted(fields->at(1));
    header.sender = Unquoted(fields->at(2));
    header.stamp = Unquoted(fields->value(4));
    if (fields->size() >= 7)
        header.length = LengthField(fields->last());
    return header;
}

std::optional<TextHeader> ParseCmgrText(QStringView line)
{
    const qsizetype at = line.indexOf(u"+CMGR:");
    if (at < 0)
        return std::nullopt;
    const auto fields = Fields(line.mid(at + 6));
    if (!fields || fields->size() < 2 || !fields->at(0).startsWith(u'"')
        || !fields->at(1).startsWith(u'"'))
        return std::nullopt;
    TextHeader header;
    header.status = Unquoted(fields->at(0));
    header.sender = Unquoted(fields->at(1));
    header.stamp = Unquoted(fields->value(3));
    // With the header's details the length is the eleventh value, the last.
    if (fields->size() >= 11)
        header.length = LengthField(fields->last());
    return header;
}

namespace {

// A read's answer ends with an empty line and its final result; its text is all before that.
std::optional<Span> ReadTextUntilResult(QStringView rest)
{
    static const QString endMarker = QStringLiteral("\r\n\r\nOK");
    const qsizetype end = rest.indexOf(endMarker);
    if (end < 0)
        return std::nullopt;
    return Span{0, WithoutTrailingReports(rest.left(end)), end + 2};
}

} // namespace

std::optional<ModemResponse> TakeTextResponse(QStringView stream, bool listedReadToo)
{
    if (auto prompt = TakePrompt(stream))
        return prompt;
    const qsizetype end = stream.indexOf(Terminator);
    if (end < 0)
        return std::nullopt;
    ModemResponse response;
    const QStringView line = stream.left(end);
    response.line = line.toString();
    response.consumed = int(end + 2);
    if (line.isEmpty()) {
        response.kind = ModemResponse::Empty;
        return response;
    }
    const auto received = ParseCmtText(line);
    const auto listed = received ? std::nullopt : ParseCmglText(line);
    const auto read = received || listed ? std::nullopt : ParseCmgrText(line);
    if (!received && !listed && !read) {
        response.kind = ModemResponse::Status;
        return response;
    }
    const TextHeader &header = received ? *received : listed ? *listed : *read;
    const QStringView rest = stream.mid(end + 2);
    std::optional<Span> span;
    if (header.length >= 0) {
        span = TextOfLength(rest, header.length);
    } else {
        // Without a length, a vendor's status line between the header and the text is told by
        // its form alone.
        const std::optional<qsizetype> reports = VendorReportsAhead(rest);
        if (!reports)
            return std::nullopt;
        const QStringView text = rest.mid(*reports);
        span = Shifted(received ? NextLineText(text)
                       : listed ? ListedTextUntilNext(text)
                                : ReadTextUntilResult(text),
                       *reports);
    }
    if (!span)
        return std::nullopt;
    response.kind = received ? ModemResponse::Received
                    : listed ? ModemResponse::Listed
                             : ModemResponse::ReadBack;
    response.sender = header.sender;
    response.stamp = header.stamp;
    response.text = rest.mid(span->start, span->size).toString();
    // A message read back was named by the modem's notice: a received one is handed on.
    response.deliver = received || header.status == QLatin1String("REC UNREAD")
                       || (read && header.status.startsWith(QLatin1String("REC")))
                       || (listed && listedReadToo && header.status == QLatin1String("REC READ"));
    response.consumed += int(span->consumed);
    return response;
}

QString ReceivedSender(const QString &sender, bool plusPrefix)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return plusPrefix && digits.match(sender).hasMatch() ? "+" + sender : sender;
}

ReceivedKey ReceivedKeyOfText(const QString &sender, const QString &stamp, const QString &text)
{
    ReceivedKey key;
    key.sender = sender.left(40);
    key.timeStamp = stamp.left(20);
    key.digest = QString::fromLatin1(
        QCryptographicHash::hash((sender + '\n' + stamp + '\n' + text).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex());
    return key;
}

QString TextSendRefusal(const QString &text, const QString &number, int coding,
                        const QString &characterSet)
{
    static const QRegularExpression validNumber(QStringLiteral("^\\+?[0-9]{3,20}$"));
    if (!validNumber.match(number).hasMatch())
        return QStringLiteral("the number is not valid");
    if (coding == 1 || coding == 2)
        return QStringLiteral("message type %1 cannot be sent by a modem in text mode").arg(coding);
    const uint limit = characterSet == QLatin1String(Latin1Set) ? 255 : 127;
    for (const QChar c : text) {
        const QString code = QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
        if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n')
            return QStringLiteral("the text holds the control character U+%1").arg(code);
        if (c.unicode() > limit)
            return QStringLiteral("the text holds \"%1\" (U+%2), which the modem's character "
                                  "set \"%3\" lacks")
                .arg(c)
                .arg(code, characterSet);
        if (vexa::smscodec::GsmSeptetsOf(c.unicode()) == 0)
            return QStringLiteral("the text holds \"%1\" (U+%2), which a text-mode SMS (GSM "
                                  "alphabet) cannot carry")
                .arg(c)
                .arg(code);
    }
    return {};
}

} // namespace vexa::modem
