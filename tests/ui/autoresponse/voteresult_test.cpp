// The vote result window is where a campaign is decided: a vote counted twice, an invalid one
// counted, a flag that does not reach the store, or voters of the chosen options not handed on
// whole to the draw would decide a contest wrongly.
#include "arsuifixture.h"
#include "ui/autoresponse/selectwinnerdlg.h"
#include "ui/autoresponse/sendsmstoalldlg.h"
#include "ui/autoresponse/smsvoteresultdlg.h"
#include "ui/autoresponse/votetally.h"
#include "ui/support/contextmenu.h"
#include "ui/widgets/nschartctrl.h"
#include "ui/widgets/sortlistctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>

namespace votes = vexa::ui::votes;

namespace {

// Votes are valid unless stated otherwise. Only option, voter and validity are set, and every
// other field keeps its default.
CCampaignResult Vote(const QString &option, const QString &voter, bool valid = true)
{
    CCampaignResult vote;
    vote.OptionName = option;
    vote.VoterNum = voter;
    vote.Validity = valid;
    return vote;
}

class VoteResultTest : public vexa::test::ArsUiTest
{
public:
    // The rows as shown: each row's cells joined by "|".
    static QStringList Rows(const CSortListCtrl *list)
    {
        QStringList rows;
        // Reading through model() gives the rows in the order the list currently sorts them, which
        // the sort test relies on.
        const QAbstractItemModel *shown = list->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < shown->columnCount(); ++column)
                cells << shown->index(row, column).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }
    static QStringList ChartValues(const CSMSVoteResultDlg &dialog)
    {
        QStringList values;
        // Each value is rendered as label=value, so an option left out of the chart shows as a
        // missing entry.
        for (const CNSChartCtrl::Value &value : dialog.Chart()->Values())
            values << QStringLiteral("%1=%2").arg(value.label).arg(value.value);
        return values;
    }
    static void SelectRows(CSortListCtrl *list, const std::vector<int> &rows)
    {
        // The selection is cleared first so that each call selects exactly the given rows, and
        // each row is selected whole.
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Open(CSMSVoteResultDlg &dialog, long campaignID)
    {
        // The dialog is opened with show() rather than exec(), so tests can inspect and click it
        // directly without a dialog handler.
        dialog.SetCampaignID(campaignID);
        dialog.SetCampaignName("Best Dish");
        dialog.SetDescription("Which dish?");
        dialog.show();
    }
};

} // namespace

TEST(VoteTally, CountsValidVotesPerOptionByTheDuplicatesRule)
{
    // In the cases below, option names match regardless of case, and so do voters: +654X and +654x
    // count as one voter. The invalid +652 vote and the vote for the unlisted option Gone never
    // count.
    const std::vector<CCampaignResult> results{
        Vote("A", "+651"), Vote("a", "+651"),        Vote("A", "+651"),
        Vote("B", "+651"), Vote("A", "+652", false), Vote("Gone", "+653"),
        Vote("B", "+654"), Vote("b", "+654X", true), Vote("b", "+654x"),
    };
    // With duplicates ignored, each voter counts once per option. A has only +651 across three
    // votes, so 1. B has +651, +654 and +654X/x, so 3. Counting duplicates gives A 3 and B 4. C
    // has no votes and gives 0. Options A and a each match all three A votes, so that one voter
    // counts once under each. No options gives an empty vector.
    const struct
    {
        const char *name;
        QStringList options;
        bool ignoreDuplicates;
        std::vector<long> counts;
    } cases[] = {
        {"duplicates ignored", {"A", "B", "C"}, true, {1, 3, 0}},
        {"duplicates counted", {"A", "B", "C"}, false, {3, 4, 0}},
        {"options equal but for case both count", {"A", "a"}, true, {1, 1}},
        {"no options", {}, true, {}},
    };
    // The counts come back in the order of the options given, one per option.
    for (const auto &c : cases)
        EXPECT_EQ(votes::CountVotes(c.options, results, c.ignoreDuplicates), c.counts) << c.name;
    // The Part's example: three valid votes from one number for A and one for B.
    const std::vector<CCampaignResult> example{Vote("A", "9"), Vote("A", "9"), Vote("A", "9"),
                                               Vote("B", "9")};
    // Ignoring duplicates is per option: voter 9 still counts once for A and once for B.
    EXPECT_EQ(votes::CountVotes({"A", "B"}, example, true), (std::vector<long>{1, 1}));
    EXPECT_EQ(votes::CountVotes({"A", "B"}, example, false), (std::vector<long>{3, 1}));
}

TEST(VoteTally, VotersOfOptionsAreEveryValidVoteOnceEach)
{
    const std::vector<CCampaignResult> results{Vote("A", "+651"), Vote("b", "+652"),
                                               Vote("A", "+651"), Vote("C", "+653"),
                                               Vote("B", "+654", false)};
    // VotersOf keeps every valid vote for the chosen options in vote order, repeats included, and
    // matches b to B. The C vote and the invalid B vote from +654 are left out.
    EXPECT_EQ(votes::VotersOf(results, {"A", "B"}), (QStringList{"+651", "+652", "+651"}));
    EXPECT_TRUE(votes::VotersOf(results, {}).isEmpty());
    // DistinctNumbers compares case-insensitively and keeps the first spelling of each number, in
    // first-seen order.
    EXPECT_EQ(votes::DistinctNumbers({"+65a", "+65A", "+65b", "+65a"}),
              (QStringList{"+65a", "+65b"}));
}

TEST_F(VoteResultTest, ShowsEveryVoteAndTheCountsWithAChartOfTheCountsAboveZero)
{
    const long id = AddCampaign("Best Dish", {"LAKSA", "SATAY", "ROJAK"});
    AddVote(id, "LAKSA", "+6591000001", true, "laksa please",
            QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7)));
    AddVote(id, "laksa", "+6591000001", true, {}, QDateTime(QDate(2026, 11, 30), QTime(23, 0)));
    AddVote(id, "SATAY", "+6591000002", true, {}, QDateTime(QDate(2026, 12, 2), QTime(8, 0)));
    // The invalid SATAY vote and the NASI vote, for an option the campaign lacks, both stay in the
    // detailed list but are not counted.
    AddVote(id, "SATAY", "+6591000003", false, {}, QDateTime(QDate(2026, 12, 3), QTime(8, 0)));
    AddVote(id, "NASI", "+6591000004", true, {}, QDateTime(QDate(2026, 12, 4), QTime(8, 0)));
    const long other = AddCampaign("Other", {"LAKSA"});
    // This vote belongs to another campaign and must appear in neither list.
    AddVote(other, "LAKSA", "+6599999999");

    CSMSVoteResultDlg dialog;
    Open(dialog, id);
    // The summary starts with duplicates ignored. LAKSA's two votes from one number give 1, and
    // ROJAK, with no votes, still gets a row showing 0.
    EXPECT_EQ(Rows(dialog.SummaryList()), (QStringList{"LAKSA|1", "SATAY|1", "ROJAK|0"}));
    EXPECT_EQ(ChartValues(dialog), (QStringList{"LAKSA=1", "SATAY=1"})) << "no bar for 0";
    EXPECT_EQ(dialog.Chart()->GetChartType(), CNSChartCtrl::Bar);
    const QStringList details = Rows(dialog.DetailedList());
    ASSERT_EQ(details.size(), 5) << "every vote of the campaign, invalid and unknown included";
    EXPECT_EQ(details[0], "LAKSA|+6591000001|December 01, 2026 09:05:07|Valid|laksa please");
    // Row 3 is the fourth vote added. Its last cell reads SATAY even though no message text was
    // passed for it.
    EXPECT_EQ(details[3], "SATAY|+6591000003|December 03, 2026 08:00:00|Invalid|SATAY");
    QApplication::processEvents(); // the chart lays its axes out on the next pass
    vexa::test::SavePicture(*dialog.Content(), "arsui_vote_result_bar.png");

    // This click turns duplicate-ignoring off, so both LAKSA votes from the same number now count.
    dialog.findChild<QCheckBox *>("ignoreDuplicatesCheck")->click();
    EXPECT_EQ(Rows(dialog.SummaryList()), (QStringList{"LAKSA|2", "SATAY|1", "ROJAK|0"}));
    dialog.findChild<QRadioButton *>("pieRadio")->click();
    EXPECT_EQ(dialog.Chart()->GetChartType(), CNSChartCtrl::Pie);
    // The pie chart shows the recounted values and still leaves out ROJAK's 0.
    EXPECT_EQ(ChartValues(dialog), (QStringList{"LAKSA=2", "SATAY=1"}));
    QApplication::processEvents();
    vexa::test::SavePicture(*dialog.Content(), "arsui_vote_result_pie.png");

    dialog.findChild<QCheckBox *>("hideDetailsCheck")->click();
    EXPECT_FALSE(dialog.DetailedList()->isVisible());
    // A second click toggles the checkbox back and shows the detailed list again.
    dialog.findChild<QCheckBox *>("hideDetailsCheck")->click();
    EXPECT_TRUE(dialog.DetailedList()->isVisible());
}

TEST_F(VoteResultTest, ReceivedSortsByTimeAndTotalVoteByNumber)
{
    const long id = AddCampaign("Sorts", {"A", "B"});
    // Ten B votes make the count 10 against A's 2, which separates numeric order from text order.
    for (int i = 0; i < 10; ++i)
        AddVote(id, "B", QStringLiteral("+65%1").arg(i));
    AddVote(id, "A", "+6590", true, {}, QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
    AddVote(id, "A", "+6591", true, {}, QDateTime(QDate(2026, 10, 1), QTime(9, 0)));
    CSMSVoteResultDlg dialog;
    Open(dialog, id);
    // Column 2 holds the received time as text such as February 01, 2026 10:00:00. An ascending
    // sort must order it by time, which alphabetical order of month names would not.
    CSortListCtrl *details = dialog.DetailedList();
    details->OnColumnClick(2); // descending
    details->OnColumnClick(2); // ascending
    EXPECT_TRUE(Rows(details).value(0).startsWith("A|+6590|February 01, 2026"))
        << "in time order, not in the order of the texts";
    CSortListCtrl *summary = dialog.SummaryList();
    // One click sorts the count column descending. Sorted as text, "2" would come above "10".
    summary->OnColumnClick(1);
    EXPECT_EQ(Rows(summary), (QStringList{"B|10", "A|2"})) << "10 above 2 as numbers";
}

TEST_F(VoteResultTest, FlaggingSelectedRowsInvalidLowersTheCountsAtOnce)
{
    const long id = AddCampaign("Flags", {"A"});
    for (const char *voter : {"+651", "+652", "+653"})
        AddVote(id, "A", voter);
    CSMSVoteResultDlg dialog;
    Open(dialog, id);
    // Rows 0 and 2 are selected and the menu is opened on row 2. The flag must apply to every
    // selected row, not only the clicked one.
    SelectRows(dialog.DetailedList(), {0, 2});
    vexa::test::ChooseFromRowMenu(*dialog.DetailedList(), 2, "Flag as Invalid");
    EXPECT_EQ(Rows(dialog.SummaryList()), QStringList{"A|1"});
    std::vector<CCampaignResult> stored;
    // The stored flags show that the change reached the store, not only the view.
    ASSERT_EQ(m_ars->GetCampaignResults(id, stored), 0);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ((std::vector<bool>{stored[0].Validity, stored[1].Validity, stored[2].Validity}),
              (std::vector<bool>{false, true, false}));
    SelectRows(dialog.DetailedList(), {2});
    // Flagging row 2 valid again raises A's count back to 2 straight away.
    vexa::test::ChooseFromRowMenu(*dialog.DetailedList(), 2, "Flag as Valid");
    EXPECT_EQ(Rows(dialog.SummaryList()), QStringList{"A|2"});
}

TEST_F(VoteResultTest, SelectWinnerHandsOverEveryValidVoteOfTheChosenOptions)
{
    const long id = AddCampaign("Draw", {"A", "B", "C"});
    AddVote(id, "A", "+651");
    AddVote(id, "b", "+652");
    AddVote(id, "A", "+651");
    AddVote(id, "B", "+653", false);
    AddVote(id, "C", "+654");
    CSMSVoteResultDlg dialog;
    Open(dialog, id);
    // This click turns duplicate-ignoring off, which is why +651 appears twice among the voters
    // handed to the draw.
    dialog.findChild<QCheckBox *>("ignoreDuplicatesCheck")->click(); // duplicates shown
    // Rows 0 and 1 are options A and B. C is not selected, so +654 is left out, and the invalid B
    // vote from +653 is dropped too.
    SelectRows(dialog.SummaryList(), {0, 1});
    m_driver.OnNextDialog<CSelectWinnerDlg>([](CSelectWinnerDlg &winners) {
        EXPECT_EQ(winners.ShownParticipants(), (QStringList{"+651", "+652", "+651"}));
        winners.reject();
    });
    vexa::test::ChooseFromRowMenu(*dialog.SummaryList(), 1, "Select Winner");
    // No pending actions means the handler was used, so the winner dialog really opened.
    EXPECT_EQ(m_driver.PendingActions(), 0);

    m_driver.OnNextDialog<CSendSMSToAllDlg>([](CSendSMSToAllDlg &send) {
        // Unlike the draw, the send dialog receives each number only once.
        EXPECT_EQ(send.Recipients(), (QStringList{"+651", "+652"}));
        send.reject();
    });
    vexa::test::ChooseFromRowMenu(*dialog.SummaryList(), 0, "Send SMS to All");
    EXPECT_EQ(m_driver.PendingActions(), 0);
}

TEST_F(VoteResultTest, AnUnknownCampaignShowsNothing)
{
    CSMSVoteResultDlg dialog;
    // No campaign has ID 4242, so all three views must come up empty.
    Open(dialog, 4242);
    EXPECT_TRUE(Rows(dialog.SummaryList()).isEmpty());
    EXPECT_TRUE(Rows(dialog.DetailedList()).isEmpty());
    EXPECT_TRUE(dialog.Chart()->Values().empty());
}
