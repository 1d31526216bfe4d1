#pragma once

#include "tools/accountsitem.h"
#include "tools/accounttimingitem.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// The rules the accounts windows enforce, apart from the windows so that they can be tested
// without them.
namespace vexa::ui::accounts {

// A record's date as the accounts windows show it, "%B %d, %Y %H:%M:%S" in English whatever the
// user's locale: "March 02, 2026 09:05:00".
QString DateText(const QDateTime &when);

// Whether a search of the accounts desk covers two days or more, and so asks for the access
// password where QueryAcct is set: the current month always, a customized period when "to" is
// 2.0 days or more after "from" (wall-clock days with their fractions), today never.
bool SearchCoversTwoDaysOrMore(int period, const QDateTime &from, const QDateTime &to);

// The takings of a search split by the day's time slots. Each item goes to the first slot, in
// the engine's order, that holds its record's time to the minute (slot 0 morning, 1 afternoon,
// any other night) and always to the total.
struct Balances
{
    double morning = 0.0;
    double afternoon = 0.0;
    double night = 0.0;
    double total = 0.0;
};
Balances SumBySlot(const std::vector<CAccountsItem> &records,
                   const std::vector<CAccountTimingItem> &slots);

// An amount as typed into the record dialog: a whole decimal number with an optional sign and
// fraction, blanks around it allowed. "12abc", "abc" and "1,5" are not amounts.
std::optional<double> ReadAmount(const QString &text);

// One item line of the record dialog as typed: the type's name; the type's ID where the line
// knows it (the type chosen from the list, or the one the line was loaded with, kept even when
// that type was deleted since and shows no name); the description and the amount.
struct ItemLine
{
    QString typeName;
    std::optional<qint32> typeID;
    QString description;
    QString amount;
};

// What Save makes of the record dialog: the first failing check's text (empty when it passes)
// and the items of the complete lines, in line order. Lines lacking a type, description or
// amount are left out without a word; a complete line whose amount is no number is refused with
// a text naming its line (numbered from 1, as the grid shows them).
struct RecordForm
{
    QString error;
    std::vector<CAccountsSubItem> items;
};
RecordForm CheckRecordForm(const QString &referenceNum, bool paymentTypeChosen,
                           const std::vector<ItemLine> &lines,
                           const std::map<qint32, QString> &accountTypes);

// The tax settings dialog's check of a rate field: empty when it is a whole percent from 0 to
// 100 (a text without a leading number counts as 0), else the text saying what is wrong.
QString TaxRateError(const QString &label, const QString &text);

} // namespace vexa::ui::accounts
