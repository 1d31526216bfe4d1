#pragma once

#include "platform/database.h"
#include "userset.h"

// The [User] table as the extension data source "VexaExt" holds it: the same columns as in
// "Vexa Main".
class CExtUserSet : public CUserSet
{
public:
    CExtUserSet() : CUserSet(QLatin1String(vexa::platform::Database::ExtSource)) {}
};
