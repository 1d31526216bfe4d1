#pragma once

#include "tablecontactinfo.h"

// Layout 4: business contacts.
class CTorvaneContactInfo : public CTableContactInfo
{
public:
    CTorvaneContactInfo();
};
