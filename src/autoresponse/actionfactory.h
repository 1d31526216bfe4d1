#pragma once

#include "actiondetail.h"
#include "actionitem.h"
#include "kindslots.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The names of the action kinds, in the order the factory tests them. The [ActionDetail] rows
// carry these names with the IDs 1 to 15 in this order.
namespace ActionName {
inline constexpr const char *All[] = {
    "Auto Reply to Sender",
    "Forward to selected Recipients",
    "Invoke External Application",
    "Automatic Shutdown",
    "Export to Text Document",
    "SMS Subscription",
    "Register Contact",
    "Confirm/Cancel Appointment",
    "SMS Vote/Contest/Survey",
    "Information Retrieval",
    "Random Info Retrieval",
    "Metrolan Project",
    "Information Insertion",
    "Claim eVoucher",
    "Live SMS Forum",
};
} // namespace ActionName

// Makes one action object per active action kind at start-up and finds it by ID for the rule
// loop. Init and CleanUp run on the thread that starts and stops the manager, while the loop is
// not running.
class CActionFactory
{
public:
    // Makes the object of a kind name; the program's is CreateAction, tests add kinds of their own.
    using Maker = std::function<std::unique_ptr<CActionItem>(const QString &name)>;

    explicit CActionFactory(Maker maker = CreateAction) : m_maker(std::move(maker)) {}
    virtual ~CActionFactory() = default;
    CActionFactory(const CActionFactory &) = delete;
    CActionFactory &operator=(const CActionFactory &) = delete;

    // An object of the class of that name (case ignored); null when the name is none of the kinds
    // or its class is not part of this program.
    static std::unique_ptr<CActionItem> CreateAction(const QString &name);
    // One slot per detail, in order; a name without a class leaves its slot empty. Always 0.
    int Init(const std::vector<CActionDetail> &details);
    // The first object with that ID; null when none.
    CActionItem *GetAction(long actionID) const;
    // Cleans every object up and releases them.
    void CleanUp();

private:
    Maker m_maker;
    CKindSlots<CActionItem> m_actions;
};
