/*
 * Defines the tuition-centre student layout from the general building blocks, plus level, subject,
 * school, date and payment fields. It is validated the Decimal way and printed with the general
 * label set.
 */
#include "tuitioncentreinfo.h"

#include "generalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &TuitionCentreSpec()
{
    // Under the Decimal variant a mobile such as "91234567.0" is cut to "91234567" at its first
    // dot and cleaned leniently, and only a mobile naming no subscriber is refused. Unlike Full,
    // the other text columns keep any trailing ".0".
    static const LayoutSpec definition = GeneralSpec(
        Join({GeneralHead("NRIC or Passport Num"),
              PhonesAddressEmail(),
              {{"Level", FieldChoice,
                Texts({"P1", "P2", "P3", "P4", "P5", "P6", "S1", "S2", "S3", "S4", "J1", "J2"})},
               {"Science"},
               {"Sci (Chem/Phy)"},
               {"Sci (Chem/Bio)"},
               {"Math"},
               {"Chemistry"},
               {"A Math"},
               {"E Math"},
               {"Physics"},
               {"Bio"},
               {"Parent/Student Name"},
               {"Parent/Student Contact"},
               {"School"},
               {"Start Date", FieldDate},
               {"End Date", FieldDate},
               {"Withdrawal Notice Date", FieldDate},
               {"Deposit"},
               {"Shortage for prev month"},
               {"Last Paid Month", FieldChoice,
                Texts({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                       "Dec"})},
               SmsSubscription(),
               {"Remarks 1"}}}),
        ValidationVariant::Decimal, "Please enter a full name!");
    return definition;
}

LabelSet TuitionCentreLabels()
{
    return GeneralLabelSet();
}

} // namespace

CTuitionCentreInfo::CTuitionCentreInfo()
    : CTableContactInfo(TuitionCentreSpec(), TuitionCentreLabels())
{
}
