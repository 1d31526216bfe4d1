#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

// One contact: anonymous text, number and date columns that the contact-info layout names, plus
// the groups it belongs to. Text column 0 is always the name and text column 1 the mobile number.
// An unset value is an empty text, the number -1 or a null date.
class CUser
{
public:
    static constexpr unsigned StrColumns = 25;
    static constexpr unsigned IntColumns = 12;
    static constexpr unsigned DateColumns = 12;

    CUser();
    virtual ~CUser() = default;
    CUser(const CUser &) = default;
    CUser &operator=(const CUser &) = default;
    CUser(CUser &&) = default;
    CUser &operator=(CUser &&) = default;

    bool operator<(const CUser &other) const { return UserID < other.UserID; }
    // Every column, the key and the groups (not the GrpIDList carrier text).
    bool SameContents(const CUser &other) const;

    // Clears the key, texts, numbers and groups; the dates keep their values.
    void Reset();
    int IsInGroup(long grpID) const;

    // Columns by 0-based index within their kind; an index out of range means index 0.
    QString &GetStrColumn(unsigned index);
    const QString &GetStrColumn(unsigned index) const;
    void SetStrColumn(const QString &value, unsigned index);
    long GetIntColumn(unsigned index) const;
    void SetIntColumn(long value, unsigned index);
    QDateTime &GetDateColumn(unsigned index);
    const QDateTime &GetDateColumn(unsigned index) const;
    // A null pointer (or a null date) makes the column unset.
    QDateTime &SetDateColumn(const QDateTime *value, unsigned index);

    long UserID = 0;
    std::array<QString, StrColumns> ContactInfoStr;     // ContactInfoStr1 is ContactInfoStr[0]
    std::array<long, IntColumns> ContactInfoInt;        // ContactInfoInt1 is ContactInfoInt[0]
    std::array<QDateTime, DateColumns> ContactInfoDate; // null: unset
    QString GrpIDList; // carrier of the table column; the cache never reads it
    std::vector<long> GrpIDs;
};
