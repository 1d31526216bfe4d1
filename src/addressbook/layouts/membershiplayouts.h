#pragma once

#include "tablecontactinfo.h"

// The layouts for owners, members, clients and students of one organisation. Layouts 3, 4, 7 and
// 8 refuse a comma in every text field.

// Layout 3: owners of property units.
class CPropertyContactInfo : public CTableContactInfo
{
public:
    CPropertyContactInfo();
};

// Layout 4: business contacts.
class CTorvaneContactInfo : public CTableContactInfo
{
public:
    CTorvaneContactInfo();
};

// Layout 5: members of a church.
class COstmarChurchContactInfo : public CTableContactInfo
{
public:
    COstmarChurchContactInfo();
};

// Layout 6: students of a college.
class COstmarCollegeContactInfo : public CTableContactInfo
{
public:
    COstmarCollegeContactInfo();
};

// Layout 7: clients of a beauty spa.
class CPalvaneContactInfo : public CTableContactInfo
{
public:
    CPalvaneContactInfo();
};

// Layout 8: members with a membership number.
class CDorrickContactInfo : public CTableContactInfo
{
public:
    CDorrickContactInfo();
};

// Layout 9: members of an alumni association.
class CVostraAlumni : public CTableContactInfo
{
public:
    CVostraAlumni();
};

// Layout 11: personal records with title, identity number and languages.
class CHalvernContactInfo : public CTableContactInfo
{
public:
    CHalvernContactInfo();
};
