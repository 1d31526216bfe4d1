#include "actionitem.h"

int CActionItem::Init(const CActionDetail &detail)
{
    m_actionID = detail.ActionID;
    m_actionName = detail.ActionName;
    m_requiredParam = detail.RequiredParam;
    return 0;
}

void CActionItem::Execute(const CAction &, SMS_RCV_ITEM &, const QString &) {}
