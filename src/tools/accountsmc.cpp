// The accounts engine's medical certificates and time chits.
#include "accountsmanager.h"
#include "companyset.h"
#include "mcset.h"
#include "toolsoperation.h"

int CAccountsManager::AddMC(const CMCItem &item)
{
    // The copy is stored, not the caller's item. A certificate drops its start and end times and a
    // time chit its day count, so each kind keeps only what PrintMC shows for it: days and dates
    // for a certificate, times for a chit.
    CMCItem stored = item;
    if (stored.Type == CMCItem::MedicalCertificate) {
        stored.StartTime.clear();
        stored.EndTime.clear();
    } else {
        stored.NumOfDays = 0;
    }
    // One transaction: a document is never saved without the counter moving on, so no two
    // documents are handed the same number.
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // The counter that moves on is that of the first [CompanyMC] row, the same row
    // GetCompanyMCInfo reads. Either step failing hands false to Finish.
    return op.Finish(CMCSet::Insert(op, stored) && CCompanyMCSet().IncrementFirst(op));
}

int CAccountsManager::GetCompanyMCInfo(QString &companyName, qint32 &curInvNum)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    QString name;
    qint32 counter = 0;
    bool found = false;
    const int result = op.Finish(CCompanyMCSet().ReadFirst(op, name, counter, found));
    // The outputs are written only on Ok with a row found, so the caller's own values survive an
    // empty table or a failed read.
    if (result == Ok && found) {
        companyName = name;
        curInvNum = counter;
    }
    return result;
}

int CAccountsManager::IncrementMCNumber()
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    return op.Finish(CCompanyMCSet().IncrementFirst(op));
}

int CAccountsManager::GetAllMCs(std::vector<CMCItem> &items)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    std::vector<CMCItem> found;
    // Rows are gathered in a local list first, so a failed read appends nothing rather than part
    // of the table. The Ok returned either way leaves that failure to the notifier.
    if (op.Finish(CMCSet::ReadAll(op, [&](CMCItem &&item) { found.push_back(std::move(item)); }))
        == Ok)
        items.insert(items.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    return Ok;
}

int CAccountsManager::SearchMCs(const QString &name, const QString &nric,
                                std::vector<CMCItem> &items)
{
    // Compared here, not in SQL: the databases fold letter case differently beyond ASCII.
    const auto same = [](const QString &criterion, const QString &stored) {
        // An empty criterion never matches, so passing only a name searches by name alone. The
        // whole text must match apart from case: "tan" finds "TAN" but not "TAN AH".
        return !criterion.isEmpty() && criterion.compare(stored, Qt::CaseInsensitive) == 0;
    };
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    std::vector<CMCItem> found;
    if (op.Finish(CMCSet::ReadAll(op,
                                  [&](CMCItem &&item) {
                                      if (same(name, item.PatientName) || same(nric, item.NRIC))
                                          found.push_back(std::move(item));
                                  }))
        == Ok)
        items.insert(items.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    return Ok;
}

int CAccountsManager::VoidMC(qint32 mcId)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    return op.Finish(CMCSet::SetType(op, mcId, CMCItem::Void));
}
