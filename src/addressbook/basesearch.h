#pragma once

#include "user.h"

#include <QString>

// A search algorithm of the advanced contact search: decides whether one column value matches a
// pattern. Each algorithm knows the kind of column (ContactFieldType) it reads, so a value of
// another kind never reaches it.
class CBaseSearch
{
public:
    virtual ~CBaseSearch() = default;
    virtual int Init() { return 0; }
    virtual void CleanUp() {}
    virtual int Kind() const = 0;
    // Reads the contact's column of the algorithm's own kind and matches it.
    virtual bool Match(const CUser &contact, unsigned column, const QString &pattern) const = 0;
};

class CTextSearch : public CBaseSearch
{
public:
    int Kind() const override;
    bool Match(const CUser &contact, unsigned column, const QString &pattern) const override;
    virtual bool MatchText(const QString &value, const QString &pattern) const = 0;
};

class CChoiceSearch : public CBaseSearch
{
public:
    int Kind() const override;
    bool Match(const CUser &contact, unsigned column, const QString &pattern) const override;
    virtual bool MatchChoice(long value, const QString &pattern) const = 0;
};

// Date algorithms compare with today's date from the process clock. A null date is the zero
// date, 30 December 1899.
class CDateSearch : public CBaseSearch
{
public:
    int Kind() const override;
    bool Match(const CUser &contact, unsigned column, const QString &pattern) const override;
    virtual bool MatchDate(const QDateTime &value, const QString &pattern) const = 0;
};
