#pragma once

#include "tablecontactinfo.h"

// Layout 11: personal records with title, identity number and languages.
class CHalvernContactInfo : public CTableContactInfo
{
public:
    CHalvernContactInfo();
};
