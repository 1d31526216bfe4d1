/*
 * Answers an SMS from a workbook. The message's words, or the sender's number, form up to two
 * keys. The code collects the rows whose column A matches the first key and, when a second key is
 * given, whose column B matches it. The values of the answer column in those rows are joined with
 * ";" and sent back after the rule's prefix. A workbook that cannot be opened gives no reply, and
 * no match replies "Not Available".
 */
#include "actioninforetrieval.h"

#include "actionfiles.h"
#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "platform/inifile.h"
#include "replyjob.h"

#include <algorithm>
#include <limits>

namespace {

// A key with its comparison rule: mobile keys compare as phone numbers, others as text with case
// ignored.
struct Key
{
    QString text;
    bool mobile = false;
};

// -1 (or anything outside 0 to 10): no key; 0: the sender, by the mobile rule; n: word n.
Key KeyFor(int source, const QStringList &words, const QString &senderNumber)
{
    if (source == 0)
        return {senderNumber, true};
    if (source >= 1 && source <= CActionInfoRetrieval::WordPlaces)
        return {words.value(source - 1), false};
    return {};
}

} // namespace

bool CActionInfoRetrieval::MatchRow(const QString &key, const QString &cell, bool mobile)
{
    if (mobile)
        return CBaseAddrBkManager::IsSameMobile(key, cell);
    return key.compare(cell, Qt::CaseInsensitive) == 0;
}

QStringList CActionInfoRetrieval::Words(const QString &text)
{
    // Splits on single blanks, so a double blank gives an empty word. The list is padded with
    // empty strings or cut to exactly WordPlaces entries, and words beyond that are dropped.
    QStringList words = text.split(QLatin1Char(' '));
    words.resize(WordPlaces);
    return words;
}

void CActionInfoRetrieval::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                                   const QString &senderNumber)
{
    using vexa::platform::IniFile;
    const QString workbook = actionfiles::Resolve(entry.Param(0));
    if (!actionfiles::WorkbookExists(workbook)) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Note,
            QStringLiteral("Information Retrieval: %1 cannot be opened; no reply").arg(workbook));
        return;
    }
    const QStringList words = Words(item.Message);
    const Key keyA = KeyFor(IniFile::ParseInt(entry.Param(2)), words, senderNumber);
    const Key keyB = KeyFor(IniFile::ParseInt(entry.Param(3)), words, senderNumber);
    const int answerColumn = IniFile::ParseInt(entry.Param(4));

    CSpreadSheet sheet(workbook, entry.Param(1), false);
    QStringList columnA;
    QStringList columnB;
    sheet.ReadColumn(columnA, 1);
    sheet.ReadColumn(columnB, 2);

    QStringList values;
    // An empty first key, meaning no key or a word the message lacks, matches no row and leads to
    // "Not Available".
    if (!keyA.text.isEmpty()) {
        for (int row = 1; row <= sheet.GetTotalRows(); ++row) {
            // Rows count from 1 while the column lists count from 0; value() gives an empty cell
            // past the end of a list.
            if (!MatchRow(keyA.text, columnA.value(row - 1), keyA.mobile))
                continue;
            if (!keyB.text.isEmpty() && !MatchRow(keyB.text, columnB.value(row - 1), keyB.mobile))
                continue;
            QString value;
            // An answer column of 0 or less collects nothing, so even matching rows reply "Not
            // Available".
            if (answerColumn > 0) {
                // The column is capped at the largest short, the type ReadCell takes.
                sheet.ReadCell(
                    value, short(std::min<int>(answerColumn, std::numeric_limits<short>::max())),
                    row);
                values << value;
            }
        }
    }
    // Example: matches in rows 2 and 5 with answers "A" and "B" reply with the prefix followed by
    // "A;B".
    QString result = values.join(QLatin1Char(';'));
    if (result.isEmpty())
        result = QStringLiteral("Not Available");
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // Sent through the default HTTP SMS device, not a device chosen by the rule.
    SubmitReplyJob(senderNumber, entry.Param(5) + result, handler->GetHTTPSMSDefaultDevice());
}
