#pragma once

#include "tablecontactinfo.h"

// Layout 12: availability for recall and the date the contact was added.
class CGenericDentalContactInfo : public CTableContactInfo
{
public:
    CGenericDentalContactInfo();
};
