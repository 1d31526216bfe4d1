/*
 * Answers a known contact that has a positive quota with randomly drawn workbook rows and charges
 * the quota. Execute checks the workbook, finds the sender's contact and quota, draws distinct row
 * numbers with DrawRows, joins each row's cells, puts the header before them and sends;
 * MessageCount sets the charge.
 */
#include "actionrandomssretrieval.h"

#include "actionfiles.h"
#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "platform/inifile.h"
#include "platform/random.h"
#include "replyjob.h"

#include <algorithm>

std::vector<int> CActionRandomSSRetrieval::DrawRows(int totalRows, int wanted)
{
    std::vector<int> taken;
    for (int n = 0; n < wanted; ++n) {
        // Each wanted row gets up to TriesPerRow draws; if all land on rows already taken, that
        // row is skipped, so fewer rows than wanted can come back.
        for (int attempt = 0; attempt < TriesPerRow; ++attempt) {
            const qint64 r = vexa::platform::Random::Bounded(DrawRange);
            // With totalRows 11, a draw of 0 gives row 2, 32767 gives 11 and 16384 gives
            // 16384*9/32767+2 = 6; the qint64 product keeps the multiplication out of int range.
            const int row = int(r * (totalRows - 2) / (DrawRange - 1) + 2);
            if (std::find(taken.begin(), taken.end(), row) == taken.end()) {
                taken.push_back(row);
                break;
            }
        }
    }
    return taken;
}

long CActionRandomSSRetrieval::MessageCount(qsizetype length)
{
    if (length <= 160)
        return 1;
    // 400 characters give 400/148 = 2 with a remainder, so 3 messages; 296 gives exactly 2.
    return long(length / 148 + (length % 148 ? 1 : 0));
}

void CActionRandomSSRetrieval::Execute(const CAction &entry, SMS_RCV_ITEM &,
                                       const QString &senderNumber)
{
    using vexa::platform::IniFile;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    const QString workbook = actionfiles::Resolve(entry.Param(0));
    if (!actionfiles::WorkbookExists(workbook)) {
        handler->Log(
            CDebugTool::Note,
            QStringLiteral("Random Info Retrieval: %1 cannot be opened; no reply").arg(workbook));
        return;
    }
    CSpreadSheet sheet(workbook, entry.Param(1), false);

    CBaseAddrBkManager *addressBook = handler->GetAddressBookManager();
    long userID = 0;
    if (!addressBook || !addressBook->FindUserIDByMobile(userID, senderNumber))
        return;
    QString quotaText;
    addressBook->GetSMSQuota(userID, quotaText);
    if (quotaText.isEmpty())
        return;
    const long quota = IniFile::ParseInt(quotaText);
    if (quota <= 0)
        return;

    const int totalRows = sheet.GetTotalRows();
    QString text;
    if (totalRows > 1) {
        // At most the totalRows - 1 rows below the header; a value below 1 still asks for one row.
        const int wanted = std::clamp(IniFile::ParseInt(entry.Param(2)), 1, totalRows - 1);
        for (const int row : DrawRows(totalRows, wanted)) {
            QStringList cells;
            sheet.ReadRow(cells, row);
            for (qsizetype i = 0; i < cells.size(); ++i)
                text += cells[i] + (i + 1 < cells.size() ? QLatin1Char(',') : QLatin1Char(';'));
        }
    }
    const bool charged = !text.isEmpty();
    if (!charged)
        text = QStringLiteral("No data available");
    const QString reply = entry.Param(3) + text;
    // Charged only for an answer that left: a dropped reply costs the contact nothing.
    if (SubmitReplyJob(senderNumber, reply, handler->GetHTTPSMSDefaultDevice()) == 0 && charged)
        addressBook->SetSMSQuota(userID,
                                 QString::asprintf("%ld", quota - MessageCount(reply.size())));
}
