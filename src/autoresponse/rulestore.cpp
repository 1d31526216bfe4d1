// The rule store of the auto-response manager: loads at start-up, and the rule editor's reads and
// write-through changes. Writers take the global database lock first and the rule lock inside it,
// only for the in-memory step; the rule loop never holds the rule lock while actions run.
#include "autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/serialisedwrite.h"
#include "ruletables.h"

#include <algorithm>

using vexa::platform::Database;

namespace {

template <class List> auto FindRule(List &rules, long autoResponseID)
{
    return std::find_if(rules.begin(), rules.end(),
                        [&](const CRule &rule) { return rule.AutoResponseID == autoResponseID; });
}

} // namespace

bool CAutoResponseManager::OpenDatabase(CResourceHandler::DatabaseLock *databaseLock)
{
    QString error;
    if (Database::Connection(QString::fromLatin1(Database::MainSource), &error).isOpen())
        return true;
    if (databaseLock)
        databaseLock->unlock(); // the user is told with no lock held
    const QString title = CResourceHandler::GetInstance()->GetTitle();
    vexa::platform::Notifier::Post(error, title.isEmpty() ? QStringLiteral("Vexa") : title);
    return false;
}

int CAutoResponseManager::LoadRules()
{
    if (!OpenDatabase())
        return DatabaseFailed;
    QString error;
    if (!CRuleTables::EnsureTables(&error)) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical, QStringLiteral("Auto response tables not usable: %1").arg(error));
        return DatabaseFailed;
    }
    std::vector<CRule> rules;
    long highest = 0;
    if (!CRuleTables::ReadRules(rules, highest))
        return DatabaseFailed;
    std::lock_guard lock(m_ruleLock);
    m_rules = std::move(rules);
    m_highestAutoResponseID = std::max(m_highestAutoResponseID, highest);
    return 0;
}

int CAutoResponseManager::LoadPatternDetails()
{
    std::vector<CMsgPatternDetail> details;
    if (!CRuleTables::ReadPatternDetails(details))
        return DatabaseFailed;
    m_patternDetails = std::move(details);
    return 0;
}

int CAutoResponseManager::LoadActionDetails()
{
    std::vector<CActionDetail> details;
    if (!CRuleTables::ReadActionDetails(details))
        return DatabaseFailed;
    m_actionDetails.clear();
    std::copy_if(details.begin(), details.end(), std::back_inserter(m_actionDetails),
                 [](const CActionDetail &detail) { return detail.IsActive; });
    return 0;
}

quint8 CAutoResponseManager::PatternParamCount(long msgPatternID) const
{
    quint8 count = 0;
    QString name;
    GetPatternDetail(msgPatternID, name, count);
    return count;
}

quint8 CAutoResponseManager::ActionParamCount(long actionID) const
{
    quint8 count = 0;
    GetActionRequiredParam(actionID, count);
    return count;
}

bool CAutoResponseManager::WriteRuleRows(const CRule &rule) const
{
    return CRuleTables::InsertRule(
        rule, false, [this](long id) { return int(PatternParamCount(id)); },
        [this](long id) { return int(ActionParamCount(id)); });
}

// Each change writes its rows in one transaction: a write that fails leaves the tables and the
// list as they were, and the rule list never shows a rule the tables lack.
int CAutoResponseManager::AddRule(CRule &rule)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    CRule added = rule;
    long highest = 0;
    {
        std::lock_guard lock(m_ruleLock);
        highest = m_highestAutoResponseID;
    }
    // Numbered in the table under its lock, above every ID this run handed out: another program
    // on the same database never gets the same ID, nor does a rule after a deleted one.
    const QString source = QString::fromLatin1(Database::MainSource);
    vexa::platform::Transaction transaction(source, QStringLiteral("AutoResponse"));
    qint64 next = 0;
    if (!transaction.IsActive()
        || !vexa::platform::SerialisedWrite::NextId(source, QStringLiteral("AutoResponse"),
                                                    QStringLiteral("AutoResponseID"), next,
                                                    highest))
        return DatabaseFailed;
    added.AutoResponseID = long(next);
    if (!CRuleTables::InsertRule(
            added, true, [this](long id) { return int(PatternParamCount(id)); },
            [this](long id) { return int(ActionParamCount(id)); })
        || !transaction.Commit())
        return DatabaseFailed;
    {
        std::lock_guard lock(m_ruleLock);
        m_highestAutoResponseID = added.AutoResponseID;
        m_rules.push_back(added);
    }
    m_loop.Wake();
    rule.AutoResponseID = added.AutoResponseID;
    return 0;
}

int CAutoResponseManager::UpdateRule(const CRule &rule)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    vexa::platform::Transaction transaction(QString::fromLatin1(Database::MainSource));
    if (!transaction.IsActive() || !CRuleTables::UpdateMain(rule)
        || !CRuleTables::DeleteRows(rule.AutoResponseID, false) || !WriteRuleRows(rule)
        || !transaction.Commit())
        return DatabaseFailed;
    // The updated rule moves to the end of the evaluation order until the next start.
    {
        std::lock_guard lock(m_ruleLock);
        const auto found = FindRule(m_rules, rule.AutoResponseID);
        if (found != m_rules.end())
            m_rules.erase(found);
        m_rules.push_back(rule);
    }
    m_loop.Wake();
    return 0;
}

int CAutoResponseManager::DeleteRule(long autoResponseID)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    vexa::platform::Transaction transaction(QString::fromLatin1(Database::MainSource));
    if (!transaction.IsActive() || !CRuleTables::DeleteRows(autoResponseID, true)
        || !transaction.Commit())
        return DatabaseFailed;
    {
        std::lock_guard lock(m_ruleLock);
        const auto found = FindRule(m_rules, autoResponseID);
        if (found != m_rules.end())
            m_rules.erase(found);
    }
    m_loop.Wake();
    return 0;
}

void CAutoResponseManager::GetRule(long autoResponseID, CRule &out) const
{
    std::lock_guard lock(m_ruleLock);
    const auto found = FindRule(m_rules, autoResponseID);
    if (found != m_rules.end())
        out = *found;
}

void CAutoResponseManager::GetRuleSummaries(std::vector<CRuleSummary> &out) const
{
    // The last rule comes first, all ahead of what out already held.
    std::vector<CRuleSummary> summaries;
    {
        std::lock_guard lock(m_ruleLock);
        for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule)
            summaries.push_back({rule->AutoResponseID, rule->AutoResponseName});
    }
    out.insert(out.begin(), summaries.begin(), summaries.end());
}

void CAutoResponseManager::GetActionDetails(std::vector<CActionDetail> &out) const
{
    out = m_actionDetails;
}

void CAutoResponseManager::GetActionRequiredParam(long actionID, quint8 &requiredParam) const
{
    for (const CActionDetail &detail : m_actionDetails)
        if (detail.ActionID == actionID) {
            requiredParam = detail.RequiredParam;
            return;
        }
}

void CAutoResponseManager::GetPatternDetail(long msgPatternID, QString &name,
                                            quint8 &requiredParam) const
{
    for (const CMsgPatternDetail &detail : m_patternDetails)
        if (detail.MsgPatternID == msgPatternID) {
            name = detail.MsgPatternName;
            requiredParam = detail.RequiredParam;
            return;
        }
}

void CAutoResponseManager::ParseSenderList(QString &groupIDs, QString &contactIDs,
                                           std::vector<CRecipient> &out)
{
    out.clear();
    // Each list is consumed up to its last ";"; what follows it stays in the caller's text.
    const auto parse = [&](QString &list, quint8 type) {
        qsizetype end = 0;
        while ((end = list.indexOf(u';')) >= 0) {
            const QString token = list.left(end);
            if (!token.isEmpty())
                out.emplace_back(type, vexa::platform::IniFile::ParseInt(token));
            list = list.mid(end + 1);
        }
    };
    parse(groupIDs, CRecipient::Group);
    parse(contactIDs, CRecipient::Contact);
}
