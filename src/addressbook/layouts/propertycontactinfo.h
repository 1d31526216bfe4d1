#pragma once

#include "tablecontactinfo.h"

// Layout 3: owners of property units.
class CPropertyContactInfo : public CTableContactInfo
{
public:
    CPropertyContactInfo();
};
