#pragma once

#include "tablecontactinfo.h"

// Layout 1: race and a country list as choices.
class CDentalContactInfo : public CTableContactInfo
{
public:
    CDentalContactInfo();
};
