// Contacts travel by value between every subsystem and are addressed by column index computed from
// a layout: a wrong clamp or a shared groups vector would corrupt other contacts silently.
#include "addressbook/grpidlist.h"
#include "addressbook/user.h"

#include <gtest/gtest.h>

using namespace vexa::addressbook;

// A fresh CUser reads as unset in its first 30 columns: empty text, -1 for choices and an invalid
// date. Indexes 25 and 100 then read the same text as column 0.
TEST(User, DefaultsAreUnsetAndIndexesOutOfRangeMeanColumnOne)
{
    CUser user;
    for (unsigned i = 0; i < 30; ++i) {
        EXPECT_TRUE(user.GetStrColumn(i).isEmpty());
        EXPECT_EQ(user.GetIntColumn(i), -1);
        EXPECT_FALSE(user.GetDateColumn(i).isValid());
    }
    user.ContactInfoStr[0] = "first";
    for (unsigned index : {0u, 25u, 100u})
        EXPECT_EQ(user.GetStrColumn(index), "first") << index;
    // The value comes first; index 12 is expected to fall back to column 0.
    user.SetIntColumn(5, 12);
    EXPECT_EQ(user.ContactInfoInt[0], 5);
    const QDateTime date(QDate(2013, 2, 15), QTime(14, 5, 9));
    user.SetDateColumn(&date, 3);
    EXPECT_EQ(user.ContactInfoDate[3], date);
    // A null date pointer clears the column back to an invalid date.
    user.SetDateColumn(nullptr, 3);
    EXPECT_FALSE(user.ContactInfoDate[3].isValid());
}

TEST(User, ResetKeepsDatesAndCopiesOwnTheirGroups)
{
    CUser user;
    const QDateTime date(QDate(1980, 3, 15), QTime(0, 0));
    user.UserID = 9;
    user.ContactInfoStr[4] = "x";
    user.ContactInfoInt[2] = 1;
    user.ContactInfoDate[0] = date;
    user.GrpIDs = {3};
    // The copy gets its own GrpIDs vector, so adding group 4 to it leaves the original with only
    // group 3.
    CUser copy = user;
    copy.GrpIDs.push_back(4);
    EXPECT_EQ(user.GrpIDs, std::vector<long>{3});
    EXPECT_TRUE(user.IsInGroup(3));
    EXPECT_FALSE(user.IsInGroup(4));

    // Reset sets the ID to 0, text to empty and choices to -1, and clears the groups, but leaves
    // dates as they were.
    user.Reset();
    EXPECT_EQ(user.UserID, 0);
    EXPECT_TRUE(user.ContactInfoStr[4].isEmpty());
    EXPECT_EQ(user.ContactInfoInt[2], -1);
    EXPECT_TRUE(user.GrpIDs.empty());
    EXPECT_EQ(user.ContactInfoDate[0], date);
}

TEST(User, SortsByUserID)
{
    std::vector<CUser> users(3);
    users[0].UserID = 12;
    users[1].UserID = 3;
    users[2].UserID = 7;
    std::sort(users.begin(), users.end());
    EXPECT_EQ(users[0].UserID, 3);
    EXPECT_EQ(users[1].UserID, 7);
    EXPECT_EQ(users[2].UserID, 12);
}

TEST(GrpIDList, TextForm)
{
    const struct
    {
        QString text;
        std::vector<long> ids;
    } cases[] = {
        {"7;120;4;", {7, 120, 4}},
        {"5;x;9;", {5, 0, 9}},
        {"5;9", {5}}, // text after the last delimiter is ignored
        {"", {}},
        {" -3;+4;12abc;", {-3, 4, 12}},
    };
    // Each id ends at a ';'. A non-numeric entry becomes 0, leading blanks and a sign are read,
    // trailing letters are dropped, and text after the last ';' is lost.
    for (const auto &c : cases)
        EXPECT_EQ(ParseGrpIDList(c.text), c.ids) << c.text.toStdString();
    EXPECT_EQ(FormatGrpIDList({7, 120, 4}), "7;120;4;");
    EXPECT_EQ(FormatGrpIDList({}), "");
}

TEST(GrpIDList, LeadingIntegerSaturatesAt32Bits)
{
    EXPECT_EQ(LeadingInt("  40abc"), 40);
    EXPECT_EQ(LeadingInt("abc"), 0);
    EXPECT_EQ(LeadingInt("-12"), -12);
    // Values past the 32-bit range clamp to the largest or smallest int rather than wrapping.
    EXPECT_EQ(LeadingInt("99999999999"), 2147483647);
    EXPECT_EQ(LeadingInt("-99999999999"), -2147483648L);
}
