#pragma once

#include "generic2012contactinfo.h"

// The fields and validation of layout 20 under another class; no layout number selects it.
class CHairStudioContactInfo : public CGeneric2012ContactInfo
{
};
