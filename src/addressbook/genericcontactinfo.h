#pragma once

#include "contactinfo.h"

// The default layout, built for a layout number no other layout answers to.
class CGenericContactInfo : public CContactInfo
{
public:
    CGenericContactInfo();
    int Init() override;
    int Validate(CUser &contact, QString &error) const override;
};
