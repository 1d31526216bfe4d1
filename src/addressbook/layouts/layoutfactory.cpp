#include "layoutfactory.h"

#include "addressbook/genericcontactinfo.h"
#include "generic2012contactinfo.h"

namespace vexa::addressbook {

std::unique_ptr<CContactInfo> CreateLayout(int layoutNumber)
{
    switch (layoutNumber) {
    case 20:
        return std::make_unique<CGeneric2012ContactInfo>();
    default:
        return std::make_unique<CGenericContactInfo>();
    }
}

} // namespace vexa::addressbook
