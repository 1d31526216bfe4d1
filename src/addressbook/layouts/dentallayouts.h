#pragma once

#include "tablecontactinfo.h"

// The layouts for patients of a dental practice: each keeps "Last Visit" and "Recall Date".

// Layout 1: race and a country list as choices.
class CDentalContactInfo : public CTableContactInfo
{
public:
    CDentalContactInfo();
};

// Layout 10: company, occupation and remarks; gender as "M"/"F".
class CKrellDentalContactInfo : public CTableContactInfo
{
public:
    CKrellDentalContactInfo();
};

// Layout 12: availability for recall and the date the contact was added.
class CGenericDentalContactInfo : public CTableContactInfo
{
public:
    CGenericDentalContactInfo();
};

// Layout 15: family name and an address with suburb and postcode.
class CAustDentalContactInfo : public CTableContactInfo
{
public:
    CAustDentalContactInfo();
};

// Layout 17: layout 21 without the membership and referral fields.
class CNewDentalContactInfo : public CTableContactInfo
{
public:
    CNewDentalContactInfo();
};

// Layout 21: the general fields with visits, recall and the membership and referral fields.
class CDental2012ContactInfo : public CTableContactInfo
{
public:
    CDental2012ContactInfo();
};
