#pragma once

#include "addressbook/contactinfo.h"

// Layout 20, the general layout in use: 29 fields.
class CGeneric2012ContactInfo : public CContactInfo
{
public:
    CGeneric2012ContactInfo();
    int Init() override;
    int Validate(CUser &contact, QString &error) const override;
};
