/*
 * Declares one class per advanced-search algorithm. Each class is built by a macro that derives it
 * from the text, choice or date search base and overrides only that base's match function. The
 * kind that Kind() reports comes from the base, so the macro chosen for a class decides which
 * column kind it searches. The registry functions below list the algorithms by display name and
 * kind, and create fresh instances for a name.
 */
#pragma once

#include "basesearch.h"

#include <memory>

// The eighteen algorithms of the advanced contact search, by display name.
#define VEXA_TEXT_SEARCH(Class)                                                                    \
    class Class : public CTextSearch                                                               \
    {                                                                                              \
    public:                                                                                        \
        bool MatchText(const QString &value, const QString &pattern) const override;               \
    };
#define VEXA_CHOICE_SEARCH(Class)                                                                  \
    class Class : public CChoiceSearch                                                             \
    {                                                                                              \
    public:                                                                                        \
        bool MatchChoice(long value, const QString &pattern) const override;                       \
    };
#define VEXA_DATE_SEARCH(Class)                                                                    \
    class Class : public CDateSearch                                                               \
    {                                                                                              \
    public:                                                                                        \
        bool MatchDate(const QDateTime &value, const QString &pattern) const override;             \
    };

// Adding an algorithm takes a line here, its match function, and an entry in the registry list in
// searchalgorithms.cpp, whose order sets the order of SearchAlgoTable.
VEXA_TEXT_SEARCH(CBeginWithStrSearch)
VEXA_TEXT_SEARCH(CEndWithStrSearch)
VEXA_TEXT_SEARCH(CContainStrSearch)
VEXA_TEXT_SEARCH(CMatchExactStrSearch)
VEXA_TEXT_SEARCH(CGreaterThanStrSearch)
VEXA_TEXT_SEARCH(CSmallerThanStrSearch)
VEXA_TEXT_SEARCH(CGreaterThanNumStrSearch)
VEXA_TEXT_SEARCH(CSmallerThanNumStrSearch)
VEXA_CHOICE_SEARCH(CIncludeIntSearch)
VEXA_CHOICE_SEARCH(CExcludeIntSearch)
VEXA_DATE_SEARCH(CExactDayDateSearch)
VEXA_DATE_SEARCH(CExactMonthDateSearch)
VEXA_DATE_SEARCH(CWithinNextMthDateSearch)
VEXA_DATE_SEARCH(CMthBefCurDateSearch)
VEXA_DATE_SEARCH(CTodayAnniDateSearch)
VEXA_DATE_SEARCH(CCurMthAnniDateSearch)
VEXA_DATE_SEARCH(CNextMthAnniDateSearch)
VEXA_DATE_SEARCH(CYearRangeDateSearch)

#undef VEXA_TEXT_SEARCH
#undef VEXA_CHOICE_SEARCH
#undef VEXA_DATE_SEARCH

namespace vexa::addressbook {

// name points at a string literal given to the registry, so it stays valid for the whole run.
struct SearchAlgoInfo
{
    const char *name; // display name, matched ignoring case
    int kind;         // ContactFieldType
};
// The display names in their fixed order (the order of the default AddressBook.ini).
const std::vector<SearchAlgoInfo> &SearchAlgoTable();
// A new algorithm for a display name (ignoring case), or null.
std::unique_ptr<CBaseSearch> CreateSearchAlgo(const QString &name);

} // namespace vexa::addressbook
