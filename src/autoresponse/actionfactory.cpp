/*
 * Maps action kind names to classes and keeps one object per configured kind. CreateAction turns a
 * name into its position in ActionName::All by a case-insensitive comparison, and MakeKind turns
 * that position into an object. Init feeds each detail's name through the maker into the slots.
 * GetAction then finds objects by the ID each object reports through GetActionID, and CleanUp
 * hands them back through the slot container.
 */
#include "actionfactory.h"

#include "actionapptconfirm.h"
#include "actionautoreply.h"
#include "actionautoshutdown.h"
#include "actionclaimvoucher.h"
#include "actionfwdrecipients.h"
#include "actioninfoinsert.h"
#include "actioninforetrieval.h"
#include "actioninvokeextapp.h"
#include "actionmetrolan.h"
#include "actionrandomssretrieval.h"
#include "actionregistercontact.h"
#include "actionsavetotext.h"
#include "actionsmsforum.h"
#include "actionsmssubscribe.h"
#include "actionsmsvote.h"

namespace {

// The class of each kind, by position in ActionName::All.
std::unique_ptr<CActionItem> MakeKind(int position)
{
    // The cases must follow the order of ActionName::All. A name inserted there without shifting
    // these cases would build the wrong class, and a position beyond the listed cases gives null.
    switch (position) {
    case 0:
        return std::make_unique<CActionAutoReply>();
    case 1:
        return std::make_unique<CActionFwdRecipients>();
    case 2:
        return std::make_unique<CActionInvokeExtApp>();
    case 3:
        return std::make_unique<CActionAutoShutdown>();
    case 4:
        return std::make_unique<CActionSaveToText>();
    case 5:
        return std::make_unique<CActionSMSSubscribe>();
    case 6:
        return std::make_unique<CActionRegisterContact>();
    case 7:
        return std::make_unique<CActionApptConfirm>();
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
    case 13:
        return std::make_unique<CActionClaimVoucher>();
    case 14:
        return std::make_unique<CActionSMSForum>();
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CActionItem> CActionFactory::CreateAction(const QString &name)
{
    // Example: "automatic shutdown" matches the fourth name, position 3, which gives a
    // CActionAutoShutdown.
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
    // Goes through m_maker rather than CreateAction, so a test's maker can supply kinds of its
    // own.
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
