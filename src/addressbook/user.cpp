/*
 * Implements the contact's column access and reset. Every index passes through Clamp, so a bad
 * index reads or writes column 0 and never leaves the array.
 */
#include "user.h"

#include <algorithm>

namespace {

// For example, index 30 with 25 text columns gives 0, which is the name column.
unsigned Clamp(unsigned index, unsigned count)
{
    return index < count ? index : 0;
}

} // namespace

CUser::CUser()
{
    // Numbers start at -1, the unset value; texts and dates start empty and null through default
    // construction.
    ContactInfoInt.fill(-1);
}

bool CUser::SameContents(const CUser &other) const
{
    return UserID == other.UserID && ContactInfoStr == other.ContactInfoStr
           && ContactInfoInt == other.ContactInfoInt && ContactInfoDate == other.ContactInfoDate
           && GrpIDs == other.GrpIDs;
}

void CUser::Reset()
{
    UserID = 0;
    for (QString &text : ContactInfoStr)
        text.clear();
    ContactInfoInt.fill(-1);
    GrpIDList.clear();
    GrpIDs.clear();
}

int CUser::IsInGroup(long grpID) const
{
    // Searches GrpIDs linearly; the answer is 1 or 0, not a bool.
    return std::find(GrpIDs.begin(), GrpIDs.end(), grpID) != GrpIDs.end() ? 1 : 0;
}

QString &CUser::GetStrColumn(unsigned index)
{
    return ContactInfoStr[Clamp(index, StrColumns)];
}

const QString &CUser::GetStrColumn(unsigned index) const
{
    return ContactInfoStr[Clamp(index, StrColumns)];
}

void CUser::SetStrColumn(const QString &value, unsigned index)
{
    ContactInfoStr[Clamp(index, StrColumns)] = value;
}

long CUser::GetIntColumn(unsigned index) const
{
    return ContactInfoInt[Clamp(index, IntColumns)];
}

void CUser::SetIntColumn(long value, unsigned index)
{
    ContactInfoInt[Clamp(index, IntColumns)] = value;
}

QDateTime &CUser::GetDateColumn(unsigned index)
{
    return ContactInfoDate[Clamp(index, DateColumns)];
}

const QDateTime &CUser::GetDateColumn(unsigned index) const
{
    return ContactInfoDate[Clamp(index, DateColumns)];
}

QDateTime &CUser::SetDateColumn(const QDateTime *value, unsigned index)
{
    QDateTime &column = ContactInfoDate[Clamp(index, DateColumns)];
    // An invalid date is stored as a null QDateTime, so an unset column is always null, never
    // merely invalid.
    column = value && value->isValid() ? *value : QDateTime();
    return column;
}
