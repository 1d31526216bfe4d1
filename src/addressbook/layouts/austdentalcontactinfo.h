#pragma once

#include "tablecontactinfo.h"

// Layout 15: family name and an address with suburb and postcode.
class CAustDentalContactInfo : public CTableContactInfo
{
public:
    CAustDentalContactInfo();
};
