#pragma once

#include "tablecontactinfo.h"

// Layout 13: general, with a wedding date.
class CGenericBridalContactInfo : public CTableContactInfo
{
public:
    CGenericBridalContactInfo();
};
