// The in-box view is left open on a screen to watch SMS arrive: it must show today's messages that
// arrived whole and nothing else, keep refreshing, show a new SMS as soon as it is announced, and
// give long messages the room they need.
#include "messagingfixture.h"
#include "support/waituntil.h"
#include "ui/messaging/inboxviewdlg.h"
#include "ui/shell/newsmsnotice.h"
#include "ui/support/faketray.h"
#include "ui/support/picture.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// The height starts at 30 and adds 30 for every full hundred characters. For example, 250
// characters hold two full hundreds and give 30 + 60 = 90, 100 gives 60, and both 99 and 0 give
// 30.
TEST(InBoxViewRows, HeightGrowsByThirtyForEveryFullHundredCharacters)
{
    for (const auto &[length, height] :
         {std::pair{250, 90}, std::pair{100, 60}, std::pair{99, 30}, std::pair{0, 30}})
        EXPECT_EQ(CInBoxViewDlg::RowHeight(length), height) << length;
}

namespace {
using InBoxViewTest = vexa::test::MessagingUiFixture;
}

// The fixture's clock stands at 10 June 2014, 09:15:00, so "today" is day 10. Only day-10 incoming
// rows with success 1 may be shown.
TEST_F(InBoxViewTest, ShowsTodaysSuccessfulIncomingRowsNewestFirstAndKeepsRefreshing)
{
    const QString longest(250, 'a');
    // The records go in out of time order, so the expected row order can only come from the view
    // sorting newest first.
    AddRecord(CTransactionManager::Incoming, -1, QString(99, 'c'), "5550003", 1, "", At(10, 8));
    AddRecord(CTransactionManager::Incoming, -1, longest, "5550001", 1, "", At(10, 9, 10));
    AddRecord(CTransactionManager::Incoming, -1, "", "5550004", 1, "", At(10, 7));
    AddRecord(CTransactionManager::Incoming, -1, QString(100, 'b'), "5550002", 1, "", At(10, 9));
    // This failed row is later than every kept row except the 250-character one. If failures were
    // not filtered out, it would sit near the top.
    AddRecord(CTransactionManager::Incoming, -1, "failed", "5550005", 0, "", At(10, 9, 12));
    AddRecord(CTransactionManager::Incoming, -1, "yesterday", "5550006", 1, "", At(9, 9));
    AddRecord(CTransactionManager::Outgoing, 0, "sent", "5550007", 1, "", At(10, 9, 11));

    CInBoxViewDlg view;
    view.show();
    QAbstractItemModel *grid = view.Grid()->model();
    EXPECT_EQ(view.windowTitle(), "Incoming SMS Real-time View");
    EXPECT_TRUE(view.windowState() & Qt::WindowMaximized);
    // The grid stays empty until the first rebuild, which the view runs after it is shown.
    EXPECT_EQ(grid->rowCount(), 0) << "only the header until the first rebuild";
    QStringList headers;
    for (int column = 0; column < grid->columnCount(); ++column)
        headers << grid->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"S/N", "Message Content", "From", "Date/Time"}));
    EXPECT_EQ(view.Grid()->columnWidth(1), 800);

    // Waits for that first rebuild. After it, the refresh timer must be running at the view's own
    // period.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return grid->rowCount() > 0; }));
    EXPECT_TRUE(view.RebuildTimer().isActive());
    EXPECT_EQ(view.RebuildTimer().interval(), CInBoxViewDlg::RebuildPeriodMs);
    QStringList rows;
    std::vector<int> heights;
    for (int row = 0; row < grid->rowCount(); ++row) {
        rows << grid->index(row, 0).data().toString() + "|"
                    + QString::number(grid->index(row, 1).data().toString().size()) + "|"
                    + grid->index(row, 2).data().toString() + "|"
                    + grid->index(row, 3).data().toString();
        heights.push_back(view.Grid()->rowHeight(row));
    }
    EXPECT_EQ(
        rows,
        QStringList({"1|250|5550001|June 10, 2014 09:10:00", "2|100|5550002|June 10, 2014 09:00:00",
                     "3|99|5550003|June 10, 2014 08:00:00", "4|0|5550004|June 10, 2014 07:00:00"}))
        << "failed rows, other days and sent messages are left out";
    // Each height is RowHeight of the row's message length: 250 gives 90, 100 gives 60, and 99 and
    // 0 each give 30.
    EXPECT_EQ(heights, (std::vector<int>{90, 60, 30, 30}));
    const QFont message = grid->index(0, 1).data(Qt::FontRole).value<QFont>();
    const QFont cell = grid->index(0, 2).data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(message.family(), "Times New Roman");
    EXPECT_EQ(message.pixelSize(), 22);
    EXPECT_EQ(cell.pixelSize(), 20);
    // The date in the grid's large font is shown whole, and so is every number.
    for (int column : {0, 2, 3}) {
        int widest = 0;
        for (int row = 0; row < grid->rowCount(); ++row)
            widest = std::max(widest, QFontMetrics(cell).horizontalAdvance(
                                          grid->index(row, column).data().toString()));
        EXPECT_GT(view.Grid()->columnWidth(column), widest) << "column " << column;
    }
    EXPECT_EQ(view.Grid()->columnWidth(1), 800);
    EXPECT_EQ(grid->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0, 255, 255));
    vexa::test::SavePicture(view, "incoming-sms-real-time-view.png");
    QScrollBar *across = view.Grid()->horizontalScrollBar();
    // Scrolls to the far right, so the second picture shows the columns that lie past the
    // 800-pixel message column.
    across->setValue(across->maximum()); // the number and date columns
    vexa::test::SavePicture(view, "incoming-sms-real-time-view-date.png");

    AddRecord(CTransactionManager::Incoming, -1, "new", "5550008", 1, "", At(10, 9, 14));
    // Calls Rebuild directly instead of waiting a period. The 09:14 record is later than every
    // shown row, so it becomes row 0 and the count rises to 5.
    view.Rebuild();
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->index(0, 1).data().toString(), "new");
}

TEST_F(InBoxViewTest, ANewSmsNoticeShowsTheMessageAtOnce)
{
    vexa::test::FakeTray tray;
    // A notice with a tray and a callback that does nothing. The test only needs the announcement
    // to reach the open view.
    CNewSMSNotice notice(tray, [](const QByteArray &) {});
    CInBoxViewDlg view;
    view.show();
    QAbstractItemModel *grid = view.Grid()->model();
    // Waits until the view is refreshing on its timer, so the grid is known to be empty before the
    // record is added.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return view.RebuildTimer().isActive(); }));
    EXPECT_EQ(grid->rowCount(), 0);

    AddRecord(CTransactionManager::Incoming, -1, "Running late", "5550009", 1, "", At(10, 9, 14));
    // The rebuild must follow from the announcement. The only thing run between this call and the
    // check is one processEvents call, far less than a refresh period.
    notice.ShowNewSMS({1, false, false});
    QCoreApplication::processEvents(); // the notice is queued to this thread
    ASSERT_EQ(grid->rowCount(), 1) << "shown with the notice, not at the next period";
    EXPECT_EQ(grid->index(0, 1).data().toString(), "Running late");
}
