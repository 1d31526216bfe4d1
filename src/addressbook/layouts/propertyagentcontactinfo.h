#pragma once

#include "tablecontactinfo.h"

// Layout 18: property agents, with career and housing dates and an SMS quota.
class CPropertyAgentContactInfo : public CTableContactInfo
{
public:
    CPropertyAgentContactInfo();
};
