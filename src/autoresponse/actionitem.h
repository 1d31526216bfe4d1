#pragma once

#include "action.h"
#include "actiondetail.h"
#include "eim/queueitems.h"

#include <QString>
#include <memory>

namespace vexa::platform {
class HttpCancel;
}

// The base of every action kind. The system keeps one object per active kind; each rule that uses
// the kind hands it the rule's own entry at every execution, so an action keeps no per-rule state.
// Execute runs on the rule loop thread only, one message and one action at a time.
class CActionItem
{
public:
    CActionItem() = default;
    virtual ~CActionItem() = default;
    CActionItem(const CActionItem &) = delete;
    CActionItem &operator=(const CActionItem &) = delete;

    virtual int Init(const CActionDetail &detail);
    virtual void CleanUp() {}
    virtual long GetActionID() const { return m_actionID; }
    // Does the action's work for one received message; reports nothing. The base does nothing.
    virtual void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber);
    // An action that waits on a peer outside the program (a web page) splits its work in two: the
    // wait, Prepare, runs before the write in which its rule's actions run, on the rule loop's
    // fetch thread, so neither the database nor the other SMS wait for the peer; Execute then
    // finishes with what Prepare got. Execute called alone does both.
    struct Prepared
    {
        virtual ~Prepared() = default;
    };
    // Whether Execute would wait on a peer for this entry and SMS. Loop thread.
    virtual bool WaitsOnPeer(const CAction &entry, const SMS_RCV_ITEM &item,
                             const QString &senderNumber) const;
    // The wait, never null for an action that waits. It runs beside Execute of other SMS, so it
    // touches nothing of the action that Execute changes; the cancel ends it at once (a stop).
    virtual std::shared_ptr<const Prepared> Prepare(const CAction &entry, const SMS_RCV_ITEM &item,
                                                    const QString &senderNumber,
                                                    const vexa::platform::HttpCancel &cancel) const;
    // Execute with what Prepare gave for the same entry and SMS. Loop thread.
    virtual void ExecutePrepared(const CAction &entry, SMS_RCV_ITEM &item,
                                 const QString &senderNumber, const Prepared &prepared);
    // True for an action that runs only on a rule for named senders (never for any sender nor
    // everyone in the address book, which any phone can join): the rule loop skips it on other
    // rules, whatever the rule store holds.
    virtual bool NeedsNamedSenders() const { return false; }

protected:
    long m_actionID = 0;
    QString m_actionName;
    quint8 m_requiredParam = 0;
};
