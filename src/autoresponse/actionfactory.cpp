#include "actionfactory.h"

#include "actionautoreply.h"
#include "actionautoshutdown.h"
#include "actioninfoinsert.h"
#include "actioninforetrieval.h"
#include "actioninvokeextapp.h"
#include "actionmetrolan.h"
#include "actionrandomssretrieval.h"
#include "actionsavetotext.h"
#include "actionsmsforum.h"
#include "actionsmsvote.h"

namespace {

// The classes built so far, by position in ActionName::All; the others give no object yet, and
// rules that use them skip that action.
std::unique_ptr<CActionItem> MakeKind(int position)
{
    switch (position) {
    case 0:
        return std::make_unique<CActionAutoReply>();
    case 2:
        return std::make_unique<CActionInvokeExtApp>();
    case 3:
        return std::make_unique<CActionAutoShutdown>();
    case 4:
        return std::make_unique<CActionSaveToText>();
    case 8:
        return std::make_unique<CActionSMSVote>();
    case 9:
        return std::make_unique<CActionInfoRetrieval>();
    case 10:
        return std::make_unique<CActionRandomSSRetrieval>();
    case 11:
        return std::make_unique<CActionMetrolan>();
    case 12:
        return std::make_unique<CActionInfoInsert>();
    case 14:
        return std::make_unique<CActionSMSForum>();
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CActionItem> CActionFactory::CreateAction(const QString &name)
{
    int position = 0;
    for (const char *kind : ActionName::All) {
        if (name.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return MakeKind(position);
        ++position;
    }
    return nullptr;
}

int CActionFactory::Init(const std::vector<CActionDetail> &details)
{
    m_actions.Fill(details,
                   [this](const CActionDetail &detail) { return m_maker(detail.ActionName); });
    return 0;
}

CActionItem *CActionFactory::GetAction(long actionID) const
{
    return m_actions.Find(actionID, &CActionItem::GetActionID);
}

void CActionFactory::CleanUp()
{
    m_actions.CleanUp();
}
