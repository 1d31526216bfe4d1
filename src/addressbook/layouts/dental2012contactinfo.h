#pragma once

#include "tablecontactinfo.h"

// Layout 21: the general fields with visits, recall and the membership and referral fields.
class CDental2012ContactInfo : public CTableContactInfo
{
public:
    CDental2012ContactInfo();
};
