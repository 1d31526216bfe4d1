/*
 * Implements the matching rule of each advanced-search algorithm and a registry that creates the
 * algorithms by display name. The kind bases (text, choice, date) read one contact column by index
 * and pass its value, with the user's pattern, to the subclass's MatchText, MatchChoice or
 * MatchDate. Date rules compare against today as the platform clock gives it at each match, so the
 * same search can give different results on different days. The registry is one static list of
 * name, kind and factory, which both SearchAlgoTable and CreateSearchAlgo walk in order.
 */
#include "searchalgorithms.h"

#include "contactfield.h"
#include "grpidlist.h"
#include "platform/clock.h"

#include <functional>

using vexa::addressbook::LeadingInt;

namespace {

// A missing date becomes the fixed date 1899-12-30. It then matches no current or next month, and
// it gives a large year difference in year-range searches.
QDate DateOf(const QDateTime &value)
{
    return value.isValid() ? value.date() : QDate(1899, 12, 30);
}

QDate Today()
{
    return vexa::platform::Clock::Now().date();
}

// Case-insensitive ordering, used by the text rules and by the registry's name lookup.
int Compare(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// The month after today's: (year, month).
std::pair<int, int> NextMonth(const QDate &today)
{
    return today.month() == 12 ? std::pair{today.year() + 1, 1}
                               : std::pair{today.year(), today.month() + 1};
}

} // namespace

int CTextSearch::Kind() const
{
    return FieldText;
}

bool CTextSearch::Match(const CUser &contact, unsigned column, const QString &pattern) const
{
    return MatchText(contact.GetStrColumn(column), pattern);
}

int CChoiceSearch::Kind() const
{
    return FieldChoice;
}

bool CChoiceSearch::Match(const CUser &contact, unsigned column, const QString &pattern) const
{
    return MatchChoice(contact.GetIntColumn(column), pattern);
}

int CDateSearch::Kind() const
{
    return FieldDate;
}

bool CDateSearch::Match(const CUser &contact, unsigned column, const QString &pattern) const
{
    return MatchDate(contact.GetDateColumn(column), pattern);
}

bool CBeginWithStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    // Compares the value's first pattern.size() characters. A value shorter than the pattern is
    // compared whole and fails, and an empty pattern matches every value.
    return Compare(value.left(pattern.size()), pattern) == 0;
}

bool CEndWithStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    return Compare(value.right(pattern.size()), pattern) == 0;
}

bool CContainStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    // An empty pattern matches every value, as QString::contains does.
    return value.contains(pattern, Qt::CaseInsensitive);
}

bool CMatchExactStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    return Compare(value, pattern) == 0;
}

bool CGreaterThanStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    // Orders by characters, not by number, so "10" is smaller than "9". The numeric variants below
    // compare LeadingInt of both sides instead.
    return Compare(value, pattern) > 0;
}

bool CSmallerThanStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    return Compare(value, pattern) < 0;
}

bool CGreaterThanNumStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    return LeadingInt(value) > LeadingInt(pattern);
}

bool CSmallerThanNumStrSearch::MatchText(const QString &value, const QString &pattern) const
{
    return LeadingInt(value) < LeadingInt(pattern);
}

bool CIncludeIntSearch::MatchChoice(long value, const QString &pattern) const
{
    // The choice column holds a number, and the pattern's leading integer names the choice to
    // include.
    return value == LeadingInt(pattern);
}

bool CExcludeIntSearch::MatchChoice(long value, const QString &pattern) const
{
    return value != LeadingInt(pattern);
}

bool CExactDayDateSearch::MatchDate(const QDateTime &value, const QString &) const
{
    return DateOf(value) == Today();
}

bool CExactMonthDateSearch::MatchDate(const QDateTime &value, const QString &) const
{
    const QDate date = DateOf(value), today = Today();
    return date.year() == today.year() && date.month() == today.month();
}

bool CWithinNextMthDateSearch::MatchDate(const QDateTime &value, const QString &) const
{
    const QDate date = DateOf(value);
    // Compares year and month with the month after today, so in December this looks for January of
    // the next year.
    return std::pair{date.year(), date.month()} == NextMonth(Today());
}

// Matches the one calendar month that lies n months before the current one, where n is the
// pattern's leading integer. With today in March (m = 3): n = 1 gives February of this year. n = 5
// takes the else branch, going (5 - 3) / 12 + 1 = 1 year back to month 12 - 2 = 10, so October of
// last year. n = 3 gives December of last year.
bool CMthBefCurDateSearch::MatchDate(const QDateTime &value, const QString &pattern) const
{
    const QDate date = DateOf(value), today = Today();
    const long n = LeadingInt(pattern);
    const int m = today.month(), y = today.year();
    int year, month;
    if (n < m) {
        year = y;
        month = int(m - n);
    } else {
        year = int(y - ((n - m) / 12 + 1));
        month = int(12 - (n - m) % 12);
    }
    return date.year() == year && date.month() == month;
}

bool CTodayAnniDateSearch::MatchDate(const QDateTime &value, const QString &) const
{
    const QDate today = Today();
    // Matches the same day and month as today in an earlier year. A date in the current year, or a
    // missing date, does not count.
    return value.isValid() && value.date().year() < today.year()
           && value.date().month() == today.month() && value.date().day() == today.day();
}

bool CCurMthAnniDateSearch::MatchDate(const QDateTime &value, const QString &) const
{
    const QDate today = Today();
    return value.isValid() && value.date().year() < today.year()
           && value.date().month() == today.month();
}

bool CNextMthAnniDateSearch::MatchDate(const QDateTime &value, const QString &) const
{
    const QDate today = Today();
    // In December the next month is January, and the value may be from any earlier year.
    return value.isValid() && value.date().year() < today.year()
           && value.date().month() == NextMonth(today).second;
}

bool CYearRangeDateSearch::MatchDate(const QDateTime &value, const QString &pattern) const
{
    // d counts calendar years only: a value from last December gives d = 1 on the first of
    // January. A pattern without a dash must equal d exactly. "A-B" is an inclusive range, so
    // "2-5" matches a value from three years ago.
    const long d = Today().year() - DateOf(value).year();
    const qsizetype dash = pattern.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return d == LeadingInt(pattern);
    return LeadingInt(pattern.left(dash)) <= d && d <= LeadingInt(pattern.mid(dash + 1));
}

namespace vexa::addressbook {

namespace {

// Pairs an algorithm's display name and kind with a factory that makes a new instance.
struct Entry
{
    SearchAlgoInfo info;
    std::function<std::unique_ptr<CBaseSearch>()> make;
};

template <class T> Entry Make(const char *name, int kind)
{
    return {{name, kind}, [] { return std::make_unique<T>(); }};
}

const std::vector<Entry> &Entries()
{
    // Built once, on first use. This order is the order of SearchAlgoTable. Because
    // CreateSearchAlgo takes the first match, it also decides which entry answers a name.
    static const std::vector<Entry> entries{
        Make<CBeginWithStrSearch>("Begin With", FieldText),
        Make<CEndWithStrSearch>("End With", FieldText),
        Make<CContainStrSearch>("Contains", FieldText),
        Make<CMatchExactStrSearch>("Match Exact", FieldText),
        Make<CGreaterThanStrSearch>("Greater than", FieldText),
        Make<CSmallerThanStrSearch>("Smaller than", FieldText),
        Make<CGreaterThanNumStrSearch>("Greater than (Numeric)", FieldText),
        Make<CSmallerThanNumStrSearch>("Smaller than (Numeric)", FieldText),
        Make<CIncludeIntSearch>("Includes", FieldChoice),
        Make<CExcludeIntSearch>("Excludes", FieldChoice),
        Make<CExactDayDateSearch>("Is Today", FieldDate),
        Make<CExactMonthDateSearch>("Is within current month", FieldDate),
        Make<CWithinNextMthDateSearch>("Is within next month", FieldDate),
        Make<CMthBefCurDateSearch>("Number of months before today", FieldDate),
        Make<CTodayAnniDateSearch>("Today is anniversary", FieldDate),
        Make<CCurMthAnniDateSearch>("Current month is anniversary", FieldDate),
        Make<CNextMthAnniDateSearch>("Next month is anniversary", FieldDate),
        Make<CYearRangeDateSearch>("Number of years before today", FieldDate),
    };
    return entries;
}

} // namespace

const std::vector<SearchAlgoInfo> &SearchAlgoTable()
{
    static const std::vector<SearchAlgoInfo> table = [] {
        std::vector<SearchAlgoInfo> list;
        for (const Entry &entry : Entries())
            list.push_back(entry.info);
        return list;
    }();
    return table;
}

// Each call returns a new instance that the caller owns; a name that no entry answers to gives
// null.
std::unique_ptr<CBaseSearch> CreateSearchAlgo(const QString &name)
{
    for (const Entry &entry : Entries())
        if (Compare(name, QLatin1String(entry.info.name)) == 0)
            return entry.make();
    return nullptr;
}

} // namespace vexa::addressbook
