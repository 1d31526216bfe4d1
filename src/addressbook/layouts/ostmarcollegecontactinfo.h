#pragma once

#include "tablecontactinfo.h"

// Layout 6: students of a college.
class COstmarCollegeContactInfo : public CTableContactInfo
{
public:
    COstmarCollegeContactInfo();
};
