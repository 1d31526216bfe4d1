#include "delimitedtext.h"

#include <algorithm>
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

// A value of a row, and whether it stood in quotes as a program writes them: opened at the
// value's start, closed right before the separator or the row's end, every quote inside doubled.
struct Cell
{
    QString text;
    bool quoted = false;
};

QList<Cell> SplitCells(const QString &row, const QString &separator)
{
    if (separator.isEmpty() || !row.contains(separator)) {
        // One value: only its enclosing quotes go.
        if (row.size() >= 2 && row.front() == QLatin1Char('"') && row.back() == QLatin1Char('"')) {
            QString inner = row.mid(1, row.size() - 2);
            const bool doubledOnly
                = !QString(inner).remove(QLatin1String("\"\"")).contains(QLatin1Char('"'));
            return {{inner.replace(QLatin1String("\"\""), QLatin1String("\"")), doubledOnly}};
        }
        return {{row, false}};
    }
    const auto separatorAt
        = [&](qsizetype at) { return QStringView(row).sliced(at).startsWith(separator); };
    QList<Cell> values;
    qsizetype pos = 0;
    while (true) {
        Cell cell;
        qsizetype next = -1; // where the text after this value starts; -1 at the end of the row
        bool closed = false;
        bool strayQuote = false;
        if (pos < row.size() && row[pos] == QLatin1Char('"')) {
            for (qsizetype i = pos + 1; i < row.size(); ++i) {
                if (row[i] != QLatin1Char('"')) {
                    cell.text += row[i];
                } else if (i + 1 < row.size() && row[i + 1] == QLatin1Char('"')) {
                    cell.text += QLatin1Char('"');
                    ++i;
                } else if (i + 1 == row.size()) {
                    closed = true;
                    break;
                } else if (separatorAt(i + 1)) {
                    closed = true;
                    next = i + 1 + separator.size();
                    break;
                } else {
                    cell.text += QLatin1Char('"');
                    strayQuote = true;
                }
            }
        }
        if (!closed) {
            const qsizetype end = row.indexOf(separator, pos);
            cell.text = row.mid(pos, end < 0 ? -1 : end - pos);
            next = end < 0 ? -1 : end + separator.size();
        }
        cell.quoted = closed && !strayQuote;
        values.append(std::move(cell));
        if (next < 0)
            break;
        pos = next;
    }
    return values;
}

// What a text looks like read at one separator.
struct SeparatedReading
{
    bool occurs = false; // some row has two values or more
    int width = 1;       // the number of values most rows have (the larger of two as common)
    int agreeing = 0;    // rows of that width or one short of it, with two values or more
    int exact = 0;       // rows of that width
    // What the values say of the separator: each value a program put in quotes between separators
    // speaks for it; each separator followed by a blank, as punctuation inside text is
    // ("Storgatan 1, 3 tr") and a separator a program writes is not, speaks against it.
    int signs = 0;
    int numbers = 0; // values that are a number whole
};

// A value that is a number whole (a phone number "+46 70-123 45 67", a postcode, an amount
// "12,5") means something on its own; a piece cut out of a text ("3 tr", "Lund") seldom does.
bool IsNumber(QStringView value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('+')))
        value = value.sliced(1);
    if (value.isEmpty() || !value.front().isDigit() || !value.back().isDigit())
        return false;
    return std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('-')
               || c == QLatin1Char('.') || c == QLatin1Char(',');
    });
}

// A value that holds nothing, or nothing but the other separator (the "," that ends a row of
// group names read at semicolons), adds no column at the end of a row.
bool AddsNoColumn(const QString &value, QChar other)
{
    return std::all_of(value.begin(), value.end(),
                       [other](QChar c) { return c.isSpace() || c == other; });
}

SeparatedReading ReadAt(const QString &text, const QString &separator, QChar other)
{
    SeparatedReading reading;
    std::map<qsizetype, int> rowsOfWidth;
    for (const QString &record : SplitRecords(text, separator)) {
        if (record.trimmed().isEmpty())
            continue;
        const QList<Cell> cells = SplitCells(record, separator);
        qsizetype width = cells.size();
        reading.numbers += int(std::count_if(cells.begin(), cells.end(),
                                             [](const Cell &cell) { return IsNumber(cell.text); }));
        if (width > 1) {
            for (qsizetype i = 0; i < width; ++i) {
                const QString &value = cells[i].text;
                if (cells[i].quoted)
                    ++reading.signs;
                else if (i > 0 && !value.trimmed().isEmpty() && value.front().isSpace())
                    --reading.signs;
            }
        }
        while (width > 1 && AddsNoColumn(cells[width - 1].text, other))
            --width;
        ++rowsOfWidth[width];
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
    const SeparatedReading c = ReadAt(text, comma, semicolon.front());
    const SeparatedReading s = ReadAt(text, semicolon, comma.front());
    const auto pick = [&](bool semicolons) {
        return CsvSeparatorChoice{semicolons ? semicolon : comma, false};
    };
    if (c.occurs != s.occurs)
        return pick(s.occurs);
    if (!c.occurs)
        return pick(false); // one value a row either way
    if (c.agreeing != s.agreeing)
        return pick(s.agreeing > c.agreeing);
    if (c.signs != s.signs)
        return pick(s.signs > c.signs);
    // Counting values is a weak sign: a semicolon file whose addresses hold commas without blanks
    // ("Storgatan 1,3 tr,222 22 Lund") makes more values at commas. So the count decides only
    // where the values' meaning agrees: the reading it favours keeps more numbers whole.
    const auto favours
        = [](int semicolons, int commas) { return (semicolons > commas) - (semicolons < commas); };
    const int byCount = c.width != s.width ? favours(s.width, c.width) : favours(s.exact, c.exact);
    if (byCount != 0 && byCount == favours(s.numbers, c.numbers))
        return pick(byCount > 0);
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
    QStringList values;
    for (Cell &cell : SplitCells(row, separator))
        values.append(std::move(cell.text));
    return values;
}

} // namespace vexa::core::delimited
