// Every list of the program sorts by a header click through this control. The first click sorts
// descending and each later click flips the order, across columns; number and date columns must
// compare as numbers and dates (an unreadable date before every readable one), and rows that tie
// must keep the order the user saw, so sorting by one column and then another groups the rows.
#include "ui/support/picture.h"
#include "ui/widgets/sortlistctrl.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTest>
#include <gtest/gtest.h>

using vexa::ui::SortAsDateTime;
using vexa::ui::SortAsNumber;
using vexa::ui::SortAsText;
using vexa::ui::SortKey;

namespace {

// A list with one row per entry, each entry its column texts.
class SortList : public ::testing::Test
{
protected:
    // Each inner list becomes one row with one item per text. The rows go into the model before it
    // is handed to the list, and the list is shown so that the header clicks below land on a
    // visible header.
    void Fill(const std::vector<QStringList> &rows)
    {
        for (const QStringList &texts : rows) {
            QList<QStandardItem *> items;
            for (const QString &text : texts)
                items << new QStandardItem(text);
            m_model.appendRow(items);
        }
        m_list.setModel(&m_model);
        m_list.resize(400, 300);
        m_list.show();
    }
    // A real click on the column's header.
    void ClickHeader(int column)
    {
        // Sections are drawn in the header's viewport, so the point is in viewport coordinates.
        // For example, a column starting at x 0 that is 100 pixels wide is clicked at x 50,
        // halfway down the header.
        QHeaderView *header = m_list.horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column)
                                + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
    // The column's texts as shown, top to bottom.
    QStringList Shown(int column = 0) const
    {
        // Reads through the list's own model rather than m_model, so the texts come in the sorted
        // order shown. m_model keeps the order the rows were added in.
        QStringList texts;
        for (int row = 0; row < m_list.model()->rowCount(); ++row)
            texts << m_list.model()->index(row, column).data().toString();
        return texts;
    }

    // Declared before m_list, so the list is destroyed first and never outlives the model it
    // shows.
    QStandardItemModel m_model;
    CSortListCtrl m_list;
};

} // namespace

TEST(SortKeys, EqualValuesCompareEqualAndBadDatesComeFirst)
{
    // The keys differ in their last two members. The cases show that a key with false sorts before
    // every key with true, whatever its value, and that two such keys tie.
    const SortKey bad{QString(), 0, false};
    const SortKey early{QString(), 100, true};
    const SortKey late{QString(), 200, true};
    struct Case
    {
        const char *name;
        int kind;
        SortKey a, b;
        int expected;
    };
    // The result is the sign of a against b. "B" (66) sorts before "a" (97) by code. Kind 9
    // compares the texts "b" and "a" and gives 1, although the numbers 1 and 2 would give -1.
    const std::vector<Case> cases{
        {"equal dates tie", SortAsDateTime, early, early, 0},
        {"two bad dates tie", SortAsDateTime, bad, bad, 0},
        {"a bad date before a good one", SortAsDateTime, bad, early, -1},
        {"a good date after a bad one", SortAsDateTime, early, bad, 1},
        {"earlier before later", SortAsDateTime, early, late, -1},
        {"equal numbers tie", SortAsNumber, late, late, 0},
        {"smaller number first", SortAsNumber, late, early, 1},
        {"equal texts tie", SortAsText, {"abc"}, {"abc"}, 0},
        {"upper case before lower by code", SortAsText, {"B"}, {"a"}, -1},
        {"an unknown kind compares text", 9, {"b", 1}, {"a", 2}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vexa::ui::CompareSortKeys(c.kind, c.a, c.b), c.expected);
    }
}

TEST(SortKeys, ANumberColumnReadsTheWholeNumberATextStartsWith)
{
    // A run of spaces and one sign may come before the digits. Reading stops at the first
    // non-digit, so "1.9" gives 1. No digits gives 0, and a number too large for qint64 gives its
    // maximum.
    const std::vector<std::pair<QString, qint64>> cases{
        {"10", 10},
        {"9 items", 9},
        {"  -7x", -7},
        {"+3", 3},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"1.9", 1},
        {"0012", 12},
        {"x12", 0},
        {"99999999999999999999999", std::numeric_limits<qint64>::max()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(vexa::ui::LeadingInteger(text), expected) << text.toStdString();
}

TEST_F(SortList, TheFirstClickSortsDescendingByCharacterCodeAndTheNextAscending)
{
    // Descending by code, "b" (98), "a" (97), "B" (66) keep the order they were added in, so only
    // the second, ascending click moves them.
    Fill({{"b"}, {"a"}, {"B"}});
    EXPECT_FALSE(m_list.horizontalHeader()->isSortIndicatorShown()); // no arrow before a click
    ClickHeader(0);
    EXPECT_EQ(Shown(), QStringList({"b", "a", "B"}));
    EXPECT_TRUE(m_list.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(m_list.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    ClickHeader(0);
    EXPECT_EQ(Shown(), QStringList({"B", "a", "b"}));
    EXPECT_EQ(m_list.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(SortList, ANumberColumnSortsByTheLeadingNumber)
{
    // "abc" reads as 0, so it comes last descending and first ascending.
    Fill({{"10"}, {"9"}, {"abc"}});
    m_list.ColumnType[0] = SortAsNumber;
    ClickHeader(0);
    EXPECT_EQ(Shown(), QStringList({"10", "9", "abc"}));
    ClickHeader(0);
    EXPECT_EQ(Shown(), QStringList({"abc", "9", "10"}));
}

TEST_F(SortList, AnUnreadableDateComesFirstAscendingAndLastDescending)
{
    // Restores the default locale even when an assertion leaves the test early.
    const auto restoreLocale
        = qScopeGuard([previous = QLocale()] { QLocale::setDefault(previous); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Day first: as texts these would sort the other way round.
    Fill({{"01/02/2025"}, {"not a date"}, {"05/03/2024 10:00"}, {"05/03/2024 09:30"}});
    // Read day first, 01/02/2025 is 1 February 2025, later than both March 2024 times. The 10:00
    // time comes before 09:30 descending, and the unreadable text comes last.
    m_list.ColumnType[0] = SortAsDateTime;
    ClickHeader(0);
    EXPECT_EQ(Shown(),
              QStringList({"01/02/2025", "05/03/2024 10:00", "05/03/2024 09:30", "not a date"}));
    ClickHeader(0);
    EXPECT_EQ(Shown(),
              QStringList({"not a date", "05/03/2024 09:30", "05/03/2024 10:00", "01/02/2025"}));
}

TEST_F(SortList, ADateColumnUsesTheModelsSortValueWhereItGivesOne)
{
    // The shown names are replaced as sort values by dates and a date-time, two clicks give
    // ascending order, and Monday's 08:00 on 4 March sorts before the plain dates that follow it.
    Fill({{"Tuesday"}, {"Monday"}, {"Wednesday"}});
    const QDate monday(2024, 3, 4);
    m_model.item(0)->setData(monday.addDays(1), vexa::ui::SortValueRole);
    m_model.item(1)->setData(QDateTime(monday, QTime(8, 0)), vexa::ui::SortValueRole);
    m_model.item(2)->setData(monday.addDays(2), vexa::ui::SortValueRole);
    m_list.ColumnType[0] = SortAsDateTime;
    ClickHeader(0);
    ClickHeader(0);
    EXPECT_EQ(Shown(), QStringList({"Monday", "Tuesday", "Wednesday"}));
}

TEST_F(SortList, TiesKeepTheOrderShownSoASecondColumnGroupsTheFirst)
{
    // Traced through the clicks: descending by number gives (a,4) (x,3) (a,2) (x,1). The click on
    // column 0 is the second click overall, so it sorts ascending, keeping (a,4) before (a,2). The
    // third click is descending: (x,3) (x,1) (a,4) (a,2).
    Fill({{"x", "1"}, {"a", "2"}, {"x", "3"}, {"a", "4"}});
    m_list.ColumnType[1] = SortAsNumber;
    ClickHeader(1); // descending by number: 4, 3, 2, 1
    EXPECT_EQ(Shown(1), QStringList({"4", "3", "2", "1"}));
    ClickHeader(0); // ascending by letter; within a letter still 4 before 2, 3 before 1
    EXPECT_EQ(Shown(0), QStringList({"a", "a", "x", "x"}));
    EXPECT_EQ(Shown(1), QStringList({"4", "2", "3", "1"}));
    ClickHeader(0); // descending by letter, ties as shown
    EXPECT_EQ(Shown(1), QStringList({"3", "1", "4", "2"}));
}

TEST_F(SortList, TheDirectionAlternatesAcrossColumnsAndTheArrowMoves)
{
    Fill({{"p", "b"}, {"q", "c"}, {"r", "a"}});
    // Column 0 sorts descending to r, q, p. Column 1 is the second click overall, so it sorts
    // ascending although it is clicked for the first time.
    ClickHeader(0);
    ClickHeader(1);
    EXPECT_EQ(Shown(1), QStringList({"a", "b", "c"}));
    EXPECT_EQ(m_list.horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(m_list.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(SortList, AColumnPastTheTypeTableSortsAsText)
{
    // The last column's index, MaxColumns + 1, lies past the type table.
    QStringList wide(CSortListCtrl::MaxColumns + 2, "x");
    std::vector<QStringList> rows{wide, wide, wide};
    rows[0].back() = "10";
    rows[1].back() = "9";
    rows[2].back() = "100";
    Fill(rows);
    m_list.ColumnType.fill(SortAsNumber);
    const int last = CSortListCtrl::MaxColumns + 1;
    // Two calls give ascending order. Even with every table entry set to SortAsNumber, the column
    // compares as text, so "100" comes before "9".
    m_list.OnColumnClick(last);
    m_list.OnColumnClick(last);
    EXPECT_EQ(Shown(last), QStringList({"10", "100", "9"}));
}

TEST_F(SortList, RowsAddedOrChangedAfterASortTakeTheirSortedPlace)
{
    Fill({{"5"}, {"1"}, {"3"}});
    m_list.ColumnType[0] = SortAsNumber;
    ClickHeader(0);
    ClickHeader(0);
    ASSERT_EQ(Shown(), QStringList({"1", "3", "5"}));
    m_model.appendRow(new QStandardItem("2"));
    // Source rows are now "40", "5", "1", "3", "2", so item(1) below is the "5".
    m_model.insertRow(0, new QStandardItem("40"));
    EXPECT_EQ(Shown(), QStringList({"1", "2", "3", "5", "40"}));
    m_model.item(1)->setText("7"); // the row that was "5"
    EXPECT_EQ(Shown(), QStringList({"1", "2", "3", "7", "40"}));
    // After the removal, the source rows are "7", "1", "3", "2", so item(1) is the "1".
    m_model.removeRow(0);          // "40"
    m_model.item(1)->setText("0"); // the row that was "1"
    EXPECT_EQ(Shown(), QStringList({"0", "2", "3", "7"}));
    // The source rows behind the rows shown.
    EXPECT_EQ(m_model.item(m_list.SourceRow(0))->text(), "0");
}

namespace {
// Derives from the header to reach the protected initStyleOptionForIndex. Arrow reports the sort
// indicator the header would draw for that column.
struct OpenHeader : CSortHeaderCtrl
{
    QStyleOptionHeader::SortIndicator Arrow(int column) const
    {
        QStyleOptionHeader option;
        initStyleOptionForIndex(&option, column);
        return option.sortIndicator;
    }
};
} // namespace

TEST(SortHeader, TheArrowPointsUpForAscendingAndMovesWithTheSortedColumn)
{
    QStandardItemModel model(1, 2);
    OpenHeader header;
    header.setModel(&model);
    EXPECT_EQ(header.Arrow(0), QStyleOptionHeader::None);
    // Returns the column that had the arrow before, -1 when none had it.
    EXPECT_EQ(header.SetSortArrow(0, true), -1);
    EXPECT_EQ(header.Arrow(0), QStyleOptionHeader::SortUp);
    EXPECT_EQ(header.SetSortArrow(1, false), 0);
    EXPECT_EQ(header.Arrow(0), QStyleOptionHeader::None);
    EXPECT_EQ(header.Arrow(1), QStyleOptionHeader::SortDown);
}

TEST_F(SortList, Picture)
{
    Fill({{"Reminder: dental check-up tomorrow", "91234567", "05/03/2024 10:00"},
          {"Your order is ready", "98765432", "01/02/2025 09:15"},
          {"Thank you for voting", "81112222", "17/11/2024 18:40"},
          {"Happy birthday!", "90001111", "not sent"}});
    m_model.setHorizontalHeaderLabels({"Message", "Mobile", "Date"});
    const QLocale previous;
    // The dates are day first, and the locale is restored once the clicks have sorted the column.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_list.ColumnType[2] = SortAsDateTime;
    m_list.resize(560, 160);
    // Widens the message column so its texts show whole in the picture.
    m_list.horizontalHeader()->resizeSection(0, 260);
    ClickHeader(2);
    // The second click sorts ascending, so the unreadable "not sent" comes first.
    ClickHeader(2);
    QLocale::setDefault(previous);
    EXPECT_EQ(Shown(2).first(), "not sent");
    EXPECT_TRUE(vexa::test::SavePicture(m_list, "sort-list.png"));
}
