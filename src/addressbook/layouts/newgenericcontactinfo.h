#pragma once

#include "tablecontactinfo.h"

// Layout 16: general, with five remarks and a fax number at the end.
class CNewGenericContactInfo : public CTableContactInfo
{
public:
    CNewGenericContactInfo();
};
