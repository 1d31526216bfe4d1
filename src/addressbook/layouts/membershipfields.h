/*
 * Building blocks shared by the membership layouts: the contact-name message, two LayoutSpec
 * builders, and the multi-line Remarks field whose searchable value the caller picks. The builders
 * differ in their four leading integers and in whether the validation variant is fixed to Comma.
 */
#pragma once

#include "layoutfields.h"
#include "tablecontactinfo.h"

namespace vexa::addressbook::layoutfields {

constexpr const char *kContactNameMessage = "Please enter a Contact name!";

// Layouts 3, 4 and 7 print the 1035 label and check commas; the others print the simple 1029
// label.
inline LayoutSpec Label1035Spec(Fields fields, std::vector<CommaCheck> commaChecks)
{
    return {1,
            0,
            0,
            0,
            std::move(fields),
            ValidationVariant::Comma,
            kContactNameMessage,
            std::move(commaChecks)};
}

inline LayoutSpec Label1029Spec(Fields fields, ValidationVariant variant,
                                std::vector<CommaCheck> commaChecks = {})
{
    return {0, 0, 1, 0, std::move(fields), variant, kContactNameMessage, std::move(commaChecks)};
}

inline Field FourLineRemarks(int searchable)
{
    return {"Remarks", FieldText, {}, 4, searchable};
}

} // namespace vexa::addressbook::layoutfields
