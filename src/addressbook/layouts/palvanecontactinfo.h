#pragma once

#include "tablecontactinfo.h"

// Layout 7: clients of a beauty spa.
class CPalvaneContactInfo : public CTableContactInfo
{
public:
    CPalvaneContactInfo();
};
