#pragma once

#include "tablecontactinfo.h"

// Layout 10: company, occupation and remarks; gender as "M"/"F".
class CKrellDentalContactInfo : public CTableContactInfo
{
public:
    CKrellDentalContactInfo();
};
