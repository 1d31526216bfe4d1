#include "delimitedtext.h"

#include <map>
#include <vector>

#include <QStringDecoder>

namespace vexa::core::delimited {

namespace {

bool LooksLikeUtf16Le(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() % 2 != 0)
        return false;
    qsizetype zeros = 0;
    for (qsizetype i = 1; i < bytes.size(); i += 2)
        zeros += bytes[i] == '\0' ? 1 : 0;
    // Latin text has a zero high byte in every unit; other scripts still carry the quotes,
    // separators and line ends of a delimited file.
    return zeros * 2 >= bytes.size() / 2;
}

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return Decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return Decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (LooksLikeUtf16Le(bytes))
        return Decode(QStringConverter::Utf16LE, bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

namespace {

// What a text looks like read at one separator.
struct SeparatedReading
{
    bool occurs = false; // some row has two values or more
    int width = 1;       // the number of values most rows have (the larger of two as common)
    int agreeing = 0;    // rows of that width or one short of it, with two values or more
    int exact = 0;       // rows of that width
    int blankAfter = 0;  // separators followed by a blank
};

SeparatedReading ReadAt(const QString &text, const QString &separator)
{
    SeparatedReading reading;
    std::map<qsizetype, int> rowsOfWidth;
    for (const QString &record : SplitRecords(text, separator)) {
        if (record.trimmed().isEmpty())
            continue;
        QStringList values = SplitRow(record, separator);
        for (qsizetype i = 1; i < values.size(); ++i)
            if (!values[i].trimmed().isEmpty() && values[i].front().isSpace())
                ++reading.blankAfter;
        while (values.size() > 1 && values.back().trimmed().isEmpty())
            values.removeLast();
        ++rowsOfWidth[values.size()];
    }
    int most = 0;
    for (const auto &[width, rows] : rowsOfWidth) // ascending: a tie goes to the larger width
        if (rows >= most) {
            most = rows;
            reading.width = int(width);
        }
    for (const auto &[width, rows] : rowsOfWidth) {
        reading.occurs = reading.occurs || width > 1;
        if (width > 1 && (width == reading.width || width + 1 == reading.width))
            reading.agreeing += rows;
        if (width > 1 && width == reading.width)
            reading.exact += rows;
    }
    return reading;
}

} // namespace

CsvSeparatorChoice CsvSeparator(const QString &text)
{
    const QString comma = QStringLiteral(",");
    const QString semicolon = QStringLiteral(";");
    const SeparatedReading c = ReadAt(text, comma);
    const SeparatedReading s = ReadAt(text, semicolon);
    const auto pick = [&](bool semicolons) {
        return CsvSeparatorChoice{semicolons ? semicolon : comma, false};
    };
    if (c.occurs != s.occurs)
        return pick(s.occurs);
    if (!c.occurs)
        return pick(false); // one value a row either way
    if (c.agreeing != s.agreeing)
        return pick(s.agreeing > c.agreeing);
    if (c.width != s.width)
        return pick(s.width > c.width);
    if (c.blankAfter != s.blankAfter)
        return pick(s.blankAfter < c.blankAfter);
    if (c.exact != s.exact)
        return pick(s.exact > c.exact);
    return {comma, true};
}

QStringList SplitRecords(const QString &text, const QString &separator)
{
    const qsizetype n = text.size();
    const auto isLineEnd = [&](qsizetype i) {
        return text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r');
    };
    const auto separatorAt = [&](qsizetype i) {
        return !separator.isEmpty() && QStringView(text).sliced(i).startsWith(separator);
    };
    // A quote closes a quoted value when the separator, a line end or the end of the text follows.
    const auto closesAt = [&](qsizetype i) {
        return text[i] == QLatin1Char('"') && (i + 1 == n || isLineEnd(i + 1) || separatorAt(i + 1));
    };
    // closerAhead[i]: some quote at or after i could close a value. One backward pass keeps the
    // whole split linear even for files full of stray quotes.
    std::vector<bool> closerAhead(n + 1, false);
    for (qsizetype i = n - 1; i >= 0; --i)
        closerAhead[i] = closerAhead[i + 1] || closesAt(i);

    QStringList records;
    qsizetype start = 0;
    bool valueStart = true;
    bool inQuotes = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"'))
                    ++i; // a doubled quote inside the value
                else if (closesAt(i))
                    inQuotes = false;
                continue;
            }
            if (!isLineEnd(i) || closerAhead[i])
                continue;
            inQuotes = false; // never closes: the line ends the row after all
        }
        if (isLineEnd(i)) {
            records.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
            valueStart = true;
        } else if (separatorAt(i)) {
            i += separator.size() - 1;
            valueStart = true;
        } else {
            inQuotes = valueStart && c == QLatin1Char('"');
            valueStart = false;
        }
    }
    if (start < n)
        records.append(text.mid(start));
    return records;
}

QByteArray EncodeRows(const QStringList &rows)
{
    if (rows.isEmpty())
        return {};
    QString text;
    for (const QString &row : rows)
        text += row + QLatin1String("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString QuoteValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString JoinRow(const QStringList &values, const QString &separator)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values)
        quoted.append(QuoteValue(value));
    return quoted.join(separator);
}

QStringList SplitRow(const QString &row, const QString &separator)
{
    if (separator.isEmpty() || !row.contains(separator)) {
        // One value: only its enclosing quotes go.
        if (row.size() >= 2 && row.front() == QLatin1Char('"') && row.back() == QLatin1Char('"'))
            return {row.mid(1, row.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""))};
        return {row};
    }
    const auto separatorAt
        = [&](qsizetype at) { return QStringView(row).sliced(at).startsWith(separator); };
    QStringList values;
    qsizetype pos = 0;
    while (true) {
        QString value;
        qsizetype next = -1; // where the text after this value starts; -1 at the end of the row
        bool quoted = false;
        if (pos < row.size() && row[pos] == QLatin1Char('"')) {
            for (qsizetype i = pos + 1; i < row.size(); ++i) {
                if (row[i] != QLatin1Char('"')) {
                    value += row[i];
                } else if (i + 1 < row.size() && row[i + 1] == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    ++i;
                } else if (i + 1 == row.size()) {
                    quoted = true;
                    break;
                } else if (separatorAt(i + 1)) {
                    quoted = true;
                    next = i + 1 + separator.size();
                    break;
                } else {
                    value += QLatin1Char('"');
                }
            }
        }
        if (!quoted) {
            const qsizetype end = row.indexOf(separator, pos);
            value = row.mid(pos, end < 0 ? -1 : end - pos);
            next = end < 0 ? -1 : end + separator.size();
        }
        values.append(value);
        if (next < 0)
            break;
        pos = next;
    }
    return values;
}

} // namespace vexa::core::delimited
