/*
 * Turns the service's raw reply into SMSRequest records and checks their numbers.
 * DecodeSMSRequestReply produces the text, ParseSMSRequests splits it into records, and the
 * scanner passes each record's number to IsSMSRequestNumber.
 */
#include "smsrequests.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; the five unassigned bytes stay as
// their Latin-1 control characters, as the system's conversion leaves them.
constexpr char16_t Cp1252High[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every byte becomes exactly one UTF-16 unit. For example, 0x41 stays U+0041, and 0x85 becomes
// Cp1252High[5].
QString FromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value < 0xA0 ? QChar(Cp1252High[value - 0x80])
                                                  : QChar(char16_t(value)));
    }
    return text;
}

} // namespace

QString DecodeSMSRequestReply(const QByteArray &reply)
{
    const qsizetype zero = reply.indexOf('\0');
    const QByteArray bytes = zero < 0 ? reply : reply.left(zero);
    // hasError reflects any invalid sequence in the bytes, so a single bad byte sends the whole
    // reply to the Windows-1252 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? FromWindows1252(bytes) : text;
}

std::vector<SMSRequest> ParseSMSRequests(const QString &reply)
{
    std::vector<SMSRequest> requests;
    qsizetype from = 0;
    // from moves past each '~', and the loop ends when no further '~' is found. For example,
    // "123;hi~+45;a;b~tail" gives "+123"/"hi" and "+45"/"a;b", and "tail" is dropped.
    for (qsizetype end = reply.indexOf(QLatin1Char('~')); end >= 0;
         from = end + 1, end = reply.indexOf(QLatin1Char('~'), from)) {
        const QStringView record = QStringView(reply).mid(from, end - from);
        const qsizetype split = record.indexOf(QLatin1Char(';'));
        if (record.isEmpty() || split < 0)
            continue;
        QString number = record.left(split).toString();
        if (!number.startsWith(QLatin1Char('+')))
            number.prepend(QLatin1Char('+'));
        requests.push_back({number, record.mid(split + 1).toString()});
    }
    return requests;
}

bool IsSMSRequestNumber(const QString &number)
{
    // \A and \z anchor the whole string, so unlike $ they let no trailing newline through.
    static const QRegularExpression phone(QStringLiteral("\\A\\+[0-9]{3,20}\\z"));
    return phone.match(number).hasMatch();
}
