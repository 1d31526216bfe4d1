#pragma once

#include "layoutfields.h"
#include "tablecontactinfo.h"

namespace vexa::addressbook::layoutfields {

inline Fields VisitAndRecall()
{
    return {{"Last Visit", FieldDate}, {"Recall Date", FieldDate}};
}

// The first 18 fields of layouts 17 and 21.
inline Fields Dental2012Head()
{
    return Join({FullNameMobile(),
                 {{"NRIC"}, {"User ID"}, Gender(), {"Date of Birth", FieldDate}},
                 PhonesAddressEmail(),
                 VisitAndRecall(),
                 {AvailableForRecall(), {"Race"}, {"Nationality"}, SmsSubscription()}});
}

// Dental labels: layouts 1 and 10 print all three kinds, the others the two 1029 kinds.
constexpr int kAllLabels[] = {1, 1, 0, 1};
constexpr int k1029Labels[] = {0, 0, 1, 1};

inline LayoutSpec DentalSpec(const int (&labels)[4], Fields fields, ValidationVariant variant,
                             const char *nameMessage)
{
    return {labels[0], labels[1], labels[2], labels[3], std::move(fields), variant, nameMessage};
}

} // namespace vexa::addressbook::layoutfields
