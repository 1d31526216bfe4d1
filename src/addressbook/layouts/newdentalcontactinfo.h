#pragma once

#include "tablecontactinfo.h"

// Layout 17: layout 21 without the membership and referral fields.
class CNewDentalContactInfo : public CTableContactInfo
{
public:
    CNewDentalContactInfo();
};
