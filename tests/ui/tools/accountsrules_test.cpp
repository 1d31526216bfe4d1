// The rules the accounts windows apply, without the windows: record dates read the same in every
// locale, the password gate counts wall-clock days with their fractions, and each item's amount
// goes to the first slot that holds its time.
#include "ui/tools/accountsrules.h"

#include <gtest/gtest.h>

namespace accounts = vexa::ui::accounts;

namespace {

QDateTime At(int d, int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, m, s));
}

TEST(AccountsRules, DatesAreEnglishInAnyLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(accounts::DateText(At(2, 9, 5)), "March 02, 2026 09:05:00");
    QLocale::setDefault(previous);
}

TEST(AccountsRules, TwoDaysOrMoreAskForThePassword)
{
    const struct
    {
        int period;
        QDateTime from, to;
        bool asks;
    } cases[] = {
        {0, At(1, 9, 0), At(20, 9, 0), false},    // today never asks
        {1, At(12, 9, 0), At(12, 9, 0), true},    // the month always does
        {2, At(1, 9, 0), At(2, 9, 0), false},     // 1.0 days
        {2, At(1, 9, 0), At(3, 8, 2, 24), false}, // 1.96 days
        {2, At(1, 9, 0), At(3, 9, 0), true},      // 2.0 days
        {2, At(1, 23, 59), At(3, 0, 0), false},   // two dates, but 1.0007 days
        {2, At(28, 12, 0), At(30, 12, 0), true},  // across the change to summer time
        {2, At(3, 9, 0), At(1, 9, 0), false},     // reversed
    };
    for (const auto &c : cases)
        EXPECT_EQ(accounts::SearchCoversTwoDaysOrMore(c.period, c.from, c.to), c.asks)
            << c.period << " " << c.from.toString().toStdString() << " - "
            << c.to.toString().toStdString();
}

TEST(AccountsRules, EachItemGoesToTheFirstSlotHoldingItsTime)
{
    const auto slot = [](qint32 id, int fh, int fm, int th, int tm) {
        CAccountTimingItem item;
        item.TimeSlotID = id;
        item.FromTime = AccountsTimeOfDay(QTime(fh, fm));
        item.ToTime = AccountsTimeOfDay(QTime(th, tm));
        return item;
    };
    // Night listed first: it wins the minute it shares with the afternoon.
    const std::vector<CAccountTimingItem> slots{slot(2, 18, 0, 2, 0), slot(0, 8, 0, 12, 0),
                                                slot(1, 12, 0, 18, 0), slot(7, 3, 0, 4, 0)};
    const auto record = [](QDateTime when, double amount) {
        CAccountsItem r;
        r.DateTime = when;
        r.items = {{0, "a", 1, amount}, {0, "b", 2, amount}};
        return r;
    };
    const std::vector<CAccountsItem> records{record(At(12, 12, 0), 1), record(At(12, 18, 0), 2),
                                             record(At(12, 1, 59), 4), record(At(12, 3, 30), 8),
                                             record(At(12, 7, 0), 16)};
    const accounts::Balances balances = accounts::SumBySlot(records, slots);
    EXPECT_EQ(balances.morning, 2.0);
    EXPECT_EQ(balances.afternoon, 0.0);
    EXPECT_EQ(balances.night, 2 * (2 + 4 + 8)) << "slot 7 counts as night";
    EXPECT_EQ(balances.total, 2 * 31.0);
}

TEST(AccountsRules, TaxRatesFromNoughtToAHundred)
{
    for (const char *ok : {"0", "7", "100", "", "abc", "12.5"})
        EXPECT_TRUE(accounts::TaxRateError("Tax Rate 1 (%)", ok).isEmpty()) << ok;
    for (const char *bad : {"101", "-1", "300", "99999999999"})
        EXPECT_EQ(accounts::TaxRateError("Tax Rate 1 (%)", bad),
                  "Tax Rate 1 (%) must be a whole number from 0 to 100!")
            << bad;
}

} // namespace
