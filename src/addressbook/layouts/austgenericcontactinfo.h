#pragma once

#include "tablecontactinfo.h"

// Layout 14: general, with a family name and an address with suburb and postcode.
class CAustGenericContactInfo : public CTableContactInfo
{
public:
    CAustGenericContactInfo();
};
