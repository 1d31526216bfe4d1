#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The delimited text files of the spreadsheet: how bytes become lines, how a line becomes values
// and back. Pure functions, so every rule can be tested without a file.
namespace vexa::core::delimited {

// File bytes to text. A UTF-16 (either order) or UTF-8 byte-order mark decides and is dropped.
// Without one, the bytes are UTF-16LE when they look like it (zero bytes at odd offsets: text in
// 8-bit encodings never holds zero bytes), else UTF-8 when they are valid UTF-8, else Latin-1.
QString DecodeText(const QByteArray &bytes);

// Rows of a delimited file: lines end at LF, CR or CR LF, a last line without an end counts too and
// an empty text has no lines; except that a line end inside a quoted
// value (one that starts with a quote at the start of a row or after a separator) belongs to the
// value when a quote that can close it follows later in the text, so multi-line texts such as SMS
// with line breaks come back as one row. A quoted value that never closes ends at its line, as a
// plain line would.
QStringList SplitRecords(const QString &text, const QString &separator);

// How a comma-separated text is read: at commas, or at semicolons (a spreadsheet saves "CSV" so
// where the comma is the decimal mark). A tab-separated text is always read at tabs: its values
// may hold either.
struct CsvSeparatorChoice
{
    QString separator;      // "," or ";"
    bool undecided = false; // the text reads plausibly at either: the comma was taken
};

// The separator that cuts the text's rows into the same number of values, and whose values read
// as values. Each of the two is tried as the file would be read at it (quoted values whole, line
// ends inside them kept); a row with empty last values (a trailing separator) counts as the row
// without them, as it does with last values holding nothing but the other separator (our own
// export ends a row of group names "Staff;VIP;", then ","), and a row one value short of the
// others (a missing last cell) still agrees with them. Then the one that occurs at all wins; then
// the one more rows agree on; then the one its values speak for: values in quotes as a program
// writes them count for a separator, a separator followed by a blank, as punctuation inside a
// value is ("Storgatan 1, Lund") and a separator a program writes is not, counts against it; then
// the one that makes more values, or as many with more rows of exactly that many, where it also
// keeps more values that are numbers whole (phone numbers, postcodes): a count alone decides
// nothing, as a semicolon file whose addresses hold commas without blanks ("Storgatan 1,3 tr,
// Lund") makes more values at commas. What is left is undecided (both readings stay plausible)
// and read at commas.
CsvSeparatorChoice CsvSeparator(const QString &text);

// Rows to file bytes: UTF-16LE with a byte-order mark, every row ended by CR LF. No rows, no bytes.
QByteArray EncodeRows(const QStringList &rows);

// A value in double quotes, inner quotes doubled (RFC 4180).
QString QuoteValue(const QString &value);

// Values quoted and joined by the separator: the row string the spreadsheet builds.
QString JoinRow(const QStringList &values, const QString &separator);

// A row string split at the separator. A value that starts with a quote is quoted: it runs to the
// quote that is followed by the separator or the end of the row, "" inside it stands for one
// quote, and separators inside it are text. A quote that closes nothing is kept as text, and a
// quoted value that never closes is read as plain text up to the next separator. Any other value
// is the plain text up to the next separator. A row without separator is one value.
QStringList SplitRow(const QString &row, const QString &separator);

} // namespace vexa::core::delimited
