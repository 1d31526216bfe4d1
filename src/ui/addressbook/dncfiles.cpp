/*
 * Writes and reads the do-not-call register's files. MakeDncExport turns mobiles into the export
 * bytes and counts the numbers it drops. DncExportMessage turns those counts into the success
 * text. ParseDncResults cuts the register's result text into one CUser per line, with the number
 * in the first string column and the DNC flag in the first int column.
 */
#include "dncfiles.h"

#include "addressbook/numberform.h"

namespace vexa::ui {

DncExport MakeDncExport(const std::vector<QString> &mobiles, const QString &areaCode)
{
    DncExport done;
    QString text;
    for (QString number : mobiles) {
        if (number.isEmpty())
            continue;
        // Only "+" numbers go through NationalNumber; a foreign one, or one left empty, is counted
        // and skipped, so neither reaches the file.
        if (number.startsWith(QLatin1Char('+'))) {
            bool foreign = false;
            number = vexa::addressbook::NationalNumber(number, areaCode, &foreign);
            if (foreign) {
                ++done.otherCountries;
                continue;
            }
            if (number.isEmpty()) {
                ++done.noDigits;
                continue;
            }
        }
        text += number + QLatin1String("\r\n");
    }
    // The bytes are two per UTF-16 unit, with no byte-order mark; for example "0701\r\n" is 6
    // units and 12 bytes.
    done.bytes = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return done;
}

QString DncExportMessage(const DncExport &done, const QString &areaCode)
{
    // "1 number was ... it does", "2 numbers were ... they do": the count decides the words.
    const auto leftOut = [](int count, const char *itVerb, const char *theyVerb) {
        if (count == 1)
            return QStringLiteral("\n1 number was left out because it %1")
                .arg(QLatin1String(itVerb));
        return QStringLiteral("\n%1 numbers were left out because they %2")
            .arg(QString::number(count), QLatin1String(theyVerb));
    };
    QString message = QStringLiteral("CSV File exported for DNC checks successfully!");
    if (done.otherCountries > 0)
        message += leftOut(done.otherCountries, "does", "do")
                   + QStringLiteral(" not start with the area code %1: the register checks local "
                                    "numbers only.")
                         .arg(areaCode.isEmpty() ? QStringLiteral("(none set)") : areaCode);
    if (done.noDigits > 0)
        message += leftOut(done.noDigits, "holds", "hold")
                   + QStringLiteral(" nothing after the area code.");
    return message;
}

std::vector<CUser> ParseDncResults(const QString &text, const QString &areaCode)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QStringView body(text);
    // Without a "---" CR LF the whole text is the body, and a "***" counts only after that header;
    // the 5 skips the "---" and its CR LF.
    const qsizetype header = body.indexOf(QLatin1String("---\r\n"));
    if (header >= 0) {
        body = body.sliced(header + 5);
        if (const qsizetype trailer = body.indexOf(QLatin1String("***")); trailer >= 0)
            body = body.first(trailer);
    }
    std::vector<CUser> entries;
    for (qsizetype end = body.indexOf(lineEnd); end >= 0; end = body.indexOf(lineEnd)) {
        const QStringView line = body.first(end);
        body = body.sliced(end + 2);
        const qsizetype first = line.indexOf(QLatin1Char(','));
        // Each comma search starts after the previous comma, so "0701,x,DNC,y" gives first 4,
        // second 6 and third 10, and the third field is sliced from 7 with length 3 as "DNC".
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
        const qsizetype third = second < 0 ? -1 : line.indexOf(QLatin1Char(','), second + 1);
        // A line with fewer than three commas gives no entry, and neither does one starting with a
        // comma, whose number would be empty.
        if (third < 0 || first == 0)
            continue;
        CUser entry;
        entry.ContactInfoStr[0]
            = vexa::addressbook::SubscriberNumber(line.first(first).toString(), areaCode);
        entry.ContactInfoInt[0] = line.sliced(second + 1, third - second - 1)
                                              .compare(QLatin1String("DNC"), Qt::CaseInsensitive)
                                          == 0
                                      ? 1
                                      : 0;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace vexa::ui
