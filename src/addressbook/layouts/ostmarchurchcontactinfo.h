#pragma once

#include "tablecontactinfo.h"

// Layout 5: members of a church.
class COstmarChurchContactInfo : public CTableContactInfo
{
public:
    COstmarChurchContactInfo();
};
