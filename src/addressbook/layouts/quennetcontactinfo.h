#pragma once

#include "tablecontactinfo.h"

// Layout 2: a bridal and beauty studio's customers.
class CQuennetContactInfo : public CTableContactInfo
{
public:
    CQuennetContactInfo();
};
