#pragma once

#include "tablecontactinfo.h"

// Layout 9: members of an alumni association.
class CVostraAlumni : public CTableContactInfo
{
public:
    CVostraAlumni();
};
