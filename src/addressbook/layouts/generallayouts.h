#pragma once

#include "generic2012contactinfo.h"
#include "tablecontactinfo.h"

// The general-purpose layouts for businesses without clinical records.

// Layout 2: a bridal and beauty studio's customers.
class CQuennetContactInfo : public CTableContactInfo
{
public:
    CQuennetContactInfo();
};

// Layout 13: general, with a wedding date.
class CGenericBridalContactInfo : public CTableContactInfo
{
public:
    CGenericBridalContactInfo();
};

// Layout 14: general, with a family name and an address with suburb and postcode.
class CAustGenericContactInfo : public CTableContactInfo
{
public:
    CAustGenericContactInfo();
};

// Layout 16: general, with five remarks and a fax number at the end.
class CNewGenericContactInfo : public CTableContactInfo
{
public:
    CNewGenericContactInfo();
};

// Layout 18: property agents, with career and housing dates and an SMS quota.
class CPropertyAgentContactInfo : public CTableContactInfo
{
public:
    CPropertyAgentContactInfo();
};

// Layout 19: a tuition centre's students; uses all 25 text columns.
class CTuitionCentreInfo : public CTableContactInfo
{
public:
    CTuitionCentreInfo();
};

// The fields and validation of layout 20 under another class; no layout number selects it.
class CHairStudioContactInfo : public CGeneric2012ContactInfo
{
};
