/*
 * Maps a layout number to a newly built layout object: one fixed class for each number from 1 to
 * 21, and the default layout class for every other number. The caller owns the result through the
 * unique_ptr. Each call builds a fresh object, so two calls never share an instance.
 */
#include "layoutfactory.h"

#include "addressbook/genericcontactinfo.h"
#include "austdentalcontactinfo.h"
#include "austgenericcontactinfo.h"
#include "dental2012contactinfo.h"
#include "dentalcontactinfo.h"
#include "dorrickcontactinfo.h"
#include "generic2012contactinfo.h"
#include "genericbridalcontactinfo.h"
#include "genericdentalcontactinfo.h"
#include "halverncontactinfo.h"
#include "krelldentalcontactinfo.h"
#include "newdentalcontactinfo.h"
#include "newgenericcontactinfo.h"
#include "ostmarchurchcontactinfo.h"
#include "ostmarcollegecontactinfo.h"
#include "palvanecontactinfo.h"
#include "propertyagentcontactinfo.h"
#include "propertycontactinfo.h"
#include "quennetcontactinfo.h"
#include "torvanecontactinfo.h"
#include "tuitioncentreinfo.h"
#include "vostraalumni.h"

namespace vexa::addressbook {

std::unique_ptr<CContactInfo> CreateLayout(int layoutNumber)
{
    // Every case returns at once, so no case falls through. Adding a layout takes a new case here
    // and its header include above.
    switch (layoutNumber) {
    case 1:
        return std::make_unique<CDentalContactInfo>();
    case 2:
        return std::make_unique<CQuennetContactInfo>();
    case 3:
        return std::make_unique<CPropertyContactInfo>();
    case 4:
        return std::make_unique<CTorvaneContactInfo>();
    case 5:
        return std::make_unique<COstmarChurchContactInfo>();
    case 6:
        return std::make_unique<COstmarCollegeContactInfo>();
    case 7:
        return std::make_unique<CPalvaneContactInfo>();
    case 8:
        return std::make_unique<CDorrickContactInfo>();
    case 9:
        return std::make_unique<CVostraAlumni>();
    case 10:
        return std::make_unique<CKrellDentalContactInfo>();
    case 11:
        return std::make_unique<CHalvernContactInfo>();
    case 12:
        return std::make_unique<CGenericDentalContactInfo>();
    case 13:
        return std::make_unique<CGenericBridalContactInfo>();
    case 14:
        return std::make_unique<CAustGenericContactInfo>();
    case 15:
        return std::make_unique<CAustDentalContactInfo>();
    case 16:
        return std::make_unique<CNewGenericContactInfo>();
    case 17:
        return std::make_unique<CNewDentalContactInfo>();
    case 18:
        return std::make_unique<CPropertyAgentContactInfo>();
    case 19:
        return std::make_unique<CTuitionCentreInfo>();
    case 20:
        return std::make_unique<CGeneric2012ContactInfo>();
    case 21:
        return std::make_unique<CDental2012ContactInfo>();
    // Any number outside 1 to 21 lands here, including 0 and negative numbers. CreateLayout(22)
    // and CreateLayout(-1) both return the default layout rather than failing, so the result alone
    // does not tell an unknown number from a deliberate default.
    default:
        return std::make_unique<CGenericContactInfo>();
    }
}

} // namespace vexa::addressbook
