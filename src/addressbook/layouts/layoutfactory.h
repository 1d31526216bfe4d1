#pragma once

#include "addressbook/contactinfo.h"

#include <memory>

namespace vexa::addressbook {

// The layout for a layout number: 20 is the general layout in use; a number without a layout of
// its own gets the default layout.
std::unique_ptr<CContactInfo> CreateLayout(int layoutNumber);

} // namespace vexa::addressbook
