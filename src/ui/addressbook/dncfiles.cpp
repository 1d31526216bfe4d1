#include "dncfiles.h"

namespace vexa::ui {

QByteArray DncExportBytes(const std::vector<QString> &mobiles)
{
    QString text;
    for (QString number : mobiles) {
        if (number.startsWith(QLatin1Char('+'))) {
            if (!number.startsWith(QLatin1String("+65")))
                continue;
            number.remove(0, 3);
        }
        if (number.isEmpty())
            continue;
        text += number + QLatin1String("\r\n");
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

std::vector<CUser> ParseDncResults(const QString &text)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QStringView body(text);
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
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
        const qsizetype third = second < 0 ? -1 : line.indexOf(QLatin1Char(','), second + 1);
        if (third < 0 || first == 0)
            continue;
        CUser entry;
        entry.ContactInfoStr[0] = line.first(first).toString();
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
