/*
 * Defaults for every action kind: Init copies the detail's ID, name and required count, and the
 * split Prepare/ExecutePrepared path falls back to plain Execute.
 */
#include "actionitem.h"

int CActionItem::Init(const CActionDetail &detail)
{
    m_actionID = detail.ActionID;
    m_actionName = detail.ActionName;
    m_requiredParam = detail.RequiredParam;
    return 0;
}

void CActionItem::Execute(const CAction &, SMS_RCV_ITEM &, const QString &) {}

bool CActionItem::WaitsOnPeer(const CAction &, const SMS_RCV_ITEM &, const QString &) const
{
    return false;
}

std::shared_ptr<const CActionItem::Prepared>
CActionItem::Prepare(const CAction &, const SMS_RCV_ITEM &, const QString &,
                     const vexa::platform::HttpCancel &) const
{
    // An empty result keeps Prepare non-null for every kind; the base ExecutePrepared below
    // ignores it and runs Execute.
    return std::make_shared<const Prepared>();
}

void CActionItem::ExecutePrepared(const CAction &entry, SMS_RCV_ITEM &item,
                                  const QString &senderNumber, const Prepared &)
{
    Execute(entry, item, senderNumber);
}
