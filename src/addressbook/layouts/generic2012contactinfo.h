#pragma once

#include "tablecontactinfo.h"

// Layout 20, the general layout in use: 29 fields.
class CGeneric2012ContactInfo : public CTableContactInfo
{
public:
    CGeneric2012ContactInfo();
};
