#pragma once

#include "tablecontactinfo.h"

// Layout 8: members with a membership number.
class CDorrickContactInfo : public CTableContactInfo
{
public:
    CDorrickContactInfo();
};
