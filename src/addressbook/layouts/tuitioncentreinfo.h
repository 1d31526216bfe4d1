#pragma once

#include "tablecontactinfo.h"

// Layout 19: a tuition centre's students; uses all 25 text columns.
class CTuitionCentreInfo : public CTableContactInfo
{
public:
    CTuitionCentreInfo();
};
