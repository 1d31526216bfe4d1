#pragma once

#include "layoutfields.h"
#include "tablecontactinfo.h"

namespace vexa::addressbook::layoutfields {

// Every general-purpose layout prints the simple 1029 label only.
inline LayoutSpec GeneralSpec(Fields fields, ValidationVariant variant, const char *nameMessage)
{
    return {0, 0, 1, 0, std::move(fields), variant, nameMessage};
}

} // namespace vexa::addressbook::layoutfields
