// The factory turns the [ActionDetail] rows into the objects rules run: a kind row that made no
// object, or the wrong one, silently drops an action from every rule that uses it.
#include "autoresponse/actionapptconfirm.h"
#include "autoresponse/actionautoreply.h"
#include "autoresponse/actionautoshutdown.h"
#include "autoresponse/actionclaimvoucher.h"
#include "autoresponse/actionfactory.h"
#include "autoresponse/actionfwdrecipients.h"
#include "autoresponse/actioninfoinsert.h"
#include "autoresponse/actioninforetrieval.h"
#include "autoresponse/actioninvokeextapp.h"
#include "autoresponse/actionmetrolan.h"
#include "autoresponse/actionrandomssretrieval.h"
#include "autoresponse/actionregistercontact.h"
#include "autoresponse/actionsavetotext.h"
#include "autoresponse/actionsmsforum.h"
#include "autoresponse/actionsmssubscribe.h"
#include "autoresponse/actionsmsvote.h"

#include <gtest/gtest.h>

namespace {

// Builds one [ActionDetail] row for Init. RequiredParam and IsActive are fixed, so the rows in a
// test differ only in their ID and name.
CActionDetail Detail(long id, const QString &name)
{
    CActionDetail detail;
    detail.ActionID = id;
    detail.ActionName = name;
    detail.RequiredParam = 3;
    detail.IsActive = true;
    return detail;
}

// Lookup is by the whole name in any case. The lower-case full name still makes a
// CActionAutoReply, while its prefix "Auto Reply" and the empty name make no object.
TEST(ActionFactory, NamesAreMatchedWhateverTheirCase)
{
    const auto action = CActionFactory::CreateAction("auto reply to sender");
    EXPECT_NE(dynamic_cast<CActionAutoReply *>(action.get()), nullptr);
    EXPECT_EQ(CActionFactory::CreateAction("Auto Reply"), nullptr);
    EXPECT_EQ(CActionFactory::CreateAction(""), nullptr);
}

// Wraps a type check as a plain function so the table below can pair each name with its class. A
// null action gives false.
template <class Kind> bool IsA(CActionItem *action)
{
    return dynamic_cast<Kind *>(action) != nullptr;
}

TEST(ActionFactory, EachNameMakesItsOwnClass)
{
    const std::vector<std::pair<const char *, bool (*)(CActionItem *)>> kinds{
        {"Forward to selected Recipients", IsA<CActionFwdRecipients>},
        {"Invoke External Application", IsA<CActionInvokeExtApp>},
        {"Automatic Shutdown", IsA<CActionAutoShutdown>},
        {"Export to Text Document", IsA<CActionSaveToText>},
        {"SMS Subscription", IsA<CActionSMSSubscribe>},
        {"Register Contact", IsA<CActionRegisterContact>},
        {"confirm/cancel appointment", IsA<CActionApptConfirm>},
        {"SMS Vote/Contest/Survey", IsA<CActionSMSVote>},
        {"Information Retrieval", IsA<CActionInfoRetrieval>},
        {"Random Info Retrieval", IsA<CActionRandomSSRetrieval>},
        {"Metrolan Project", IsA<CActionMetrolan>},
        {"information insertion", IsA<CActionInfoInsert>},
        {"Claim eVoucher", IsA<CActionClaimVoucher>},
        {"LIVE SMS FORUM", IsA<CActionSMSForum>},
    };
    // Streaming the name labels a failing row, since the check alone cannot say which name broke.
    for (const auto &[name, isKind] : kinds)
        EXPECT_TRUE(isKind(CActionFactory::CreateAction(name).get())) << name;
    // Every entry of ActionName::All must make some object. A name added to that list without a
    // factory branch fails here even if it is absent from the table above.
    for (const char *name : ActionName::All)
        EXPECT_NE(CActionFactory::CreateAction(name), nullptr) << name;
}

// Init with no rows still returns 0, and any ID then finds nothing.
TEST(ActionFactory, GetActionFindsTheFirstObjectOfAnIDAndPassesEmptySlots)
{
    CActionFactory factory;
    EXPECT_EQ(factory.Init({}), 0);
    EXPECT_EQ(factory.GetAction(1), nullptr);

    // The first row of ID 7 names no class: its slot is empty and the second row's object serves.
    ASSERT_EQ(factory.Init({Detail(7, "Send a fax"), Detail(7, "AUTO REPLY TO SENDER"),
                            Detail(1, "Auto Reply to Sender")}),
              0);
    // "Send a fax" makes no object, so GetAction(7) passes its empty slot and returns the
    // upper-case second row's object, which carries ID 7.
    CActionItem *seven = factory.GetAction(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->GetActionID(), 7);
    ASSERT_NE(factory.GetAction(1), nullptr);
    // The same class name under two IDs gives two distinct objects, one per row.
    EXPECT_NE(factory.GetAction(1), seven);
    EXPECT_EQ(factory.GetAction(2), nullptr);

    // CleanUp drops the objects, so a lookup after it gives null instead of a dangling pointer.
    factory.CleanUp();
    EXPECT_EQ(factory.GetAction(7), nullptr);
}

} // namespace
