#pragma once

#include "layouts/tablecontactinfo.h"

// The default layout, built for a layout number no other layout answers to.
class CGenericContactInfo : public CTableContactInfo
{
public:
    CGenericContactInfo();
};
