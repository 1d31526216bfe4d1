/*
 * Holds one contact group's ID, name and description as plain, copyable data.
 */
#pragma once

#include <QString>

// One contact group. Membership is kept in the contacts, not here.
class CUserGrp
{
public:
    CUserGrp() = default;
    CUserGrp(long grpID, const QString &name, const QString &description)
        : GrpID(grpID), Name(name), Description(description)
    {
    }
    virtual ~CUserGrp() = default;
    CUserGrp(const CUserGrp &) = default;
    CUserGrp &operator=(const CUserGrp &) = default;
    // All three fields must match, so a renamed group with the same ID compares unequal.
    bool operator==(const CUserGrp &other) const
    {
        return GrpID == other.GrpID && Name == other.Name && Description == other.Description;
    }

    long GrpID = 0;
    QString Name;
    QString Description;
};
