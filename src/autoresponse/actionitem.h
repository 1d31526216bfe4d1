#pragma once

#include "action.h"
#include "actiondetail.h"
#include "eim/queueitems.h"

#include <QString>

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
    // True for an action that runs only on a rule for named senders (never for any sender nor
    // everyone in the address book, which any phone can join): the rule loop skips it on other
    // rules, whatever the rule store holds.
    virtual bool NeedsNamedSenders() const { return false; }

protected:
    long m_actionID = 0;
    QString m_actionName;
    quint8 m_requiredParam = 0;
};
