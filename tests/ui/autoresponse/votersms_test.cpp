// The winner draw and the SMS to a campaign's voters act on people: a draw that is not uniform
// or that repeats a winner is unfair, one SMS sent twice to a number annoys, a job to the wrong
// interface is never sent, and a send reported as done when no interface took it leaves winners
// uninformed without anyone knowing.
#include "arsuifixture.h"
#include "ui/autoresponse/selectwinnerdlg.h"
#include "ui/autoresponse/sendsmstoalldlg.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/sortlistctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <map>
#include <set>

using vexa::test::ClickOn;

namespace {

class VoterSmsTest : public vexa::test::ArsUiTest
{
public:
    // This reads column 0 of the QListView with that object name, in its model's row order.
    static QStringList ListBox(QDialog &dialog, const char *name)
    {
        QStringList lines;
        const QAbstractItemModel *model = dialog.findChild<QListView *>(name)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }
    static void Write(QDialog &dialog, const QString &message, int messageType = 0)
    {
        dialog.findChild<CExtEdit *>("messageEdit")->setPlainText(message);
        if (messageType >= 0)
            dialog.findChild<QComboBox *>("messageTypeCombo")->setCurrentIndex(messageType);
    }
    static void Pick(CSelectWinnerDlg &dialog, int count)
    {
        // The count is typed into the edit as text before pickButton is clicked, just as a user
        // would enter it.
        dialog.findChild<QLineEdit *>("winnerCountEdit")->setText(QString::number(count));
        ClickOn(dialog, "pickButton");
    }
    static QStringList WinnerNumbers(const CSelectWinnerDlg &dialog)
    {
        QStringList numbers;
        // The numbers come back in the dialog's winner order, which is the order the job's number
        // list must follow.
        for (const CWinner &winner : dialog.Winners())
            numbers << winner.MobileNumber;
        return numbers;
    }
};

// A generator that plays back chosen values, to show how each is used.
class ScriptedRandom : public vexa::platform::IRandom
{
public:
    explicit ScriptedRandom(std::vector<quint32> values) : m_values(std::move(values)) {}
    quint32 Bounded(quint32 upperExclusive) override
    {
        // Every bound is recorded so a test can check how many draws were made and over what
        // range.
        bounds.push_back(upperExclusive);
        // Each value is reduced modulo the bound, so it always stays in range. at() throws once
        // the script runs out, so an unexpected extra draw fails the test.
        return m_values.at(m_next++) % upperExclusive;
    }
    std::vector<quint32> bounds;

private:
    std::vector<quint32> m_values;
    size_t m_next = 0;
};

} // namespace

TEST(WinnerDraw, DistinctPlacesEachEquallyLikely)
{
    // The fixed seed keeps the statistical check below repeatable.
    vexa::platform::SeededRandom random(7);
    for (const auto &[pool, count] :
         {std::pair{10, 3}, std::pair{10, 10}, std::pair{1, 1}, std::pair{100000, 5}}) {
        // The pools cover drawing every place (10 of 10), the smallest pool (1 of 1) and a large
        // pool (5 of 100000).
        const std::vector<int> places = CSelectWinnerDlg::DrawPlaces(pool, count, random);
        ASSERT_EQ(int(places.size()), count);
        EXPECT_EQ(std::set<int>(places.begin(), places.end()).size(), size_t(count))
            << "no place drawn twice";
        for (int place : places)
            EXPECT_TRUE(place >= 0 && place < pool);
    }
    // Every place of the pool wins about equally often, the last of 40,000 as the first.
    std::map<int, int> wins;
    // Drawing 1 of 4 places 40,000 times expects about 10,000 wins per place. The tolerance of 400
    // is roughly four and a half standard deviations, since the spread is about 87.
    for (int draw = 0; draw < 40000; ++draw)
        ++wins[CSelectWinnerDlg::DrawPlaces(4, 1, random).front()];
    for (const auto &[place, count] : wins)
        EXPECT_NEAR(count, 10000, 400) << place;
    ScriptedRandom scripted({39999, 0});
    // Trace: the first draw has bound 40000 and returns 39999, the last place. The second has
    // bound 39999 and value 0, yet gives place 1, not 0. This pins both the mapping from generator
    // values to places and a range that shrinks by one per winner.
    const std::vector<int> last = CSelectWinnerDlg::DrawPlaces(40000, 2, scripted);
    EXPECT_EQ(last, (std::vector<int>{39999, 1})) << "the last place can win";
    EXPECT_EQ(scripted.bounds, (std::vector<quint32>{40000, 39999})) << "one draw per winner";
}

TEST_F(VoterSmsTest, TheDrawTakesDistinctNumbersIgnoringCaseAndRefusesASmallPool)
{
    CSelectWinnerDlg dialog;
    // There are five entries but only three distinct numbers once case is ignored. The list still
    // shows all five, sorted.
    dialog.SetParticipants({"+65a1", "+65A1", "+6502", "+6502", "+6503"});
    dialog.SetCampaignName("Best Dish");
    dialog.show();
    EXPECT_EQ(ListBox(dialog, "numberList"),
              (QStringList{"+6502", "+6502", "+6503", "+65a1", "+65A1"}))
        << "duplicates shown when they are not ignored, sorted";
    // Zero winners is refused with a message box before any draw takes place.
    Pick(dialog, 0);
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "Number of Winners should be greater than zero.");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Invalid Number of Winners");
    Pick(dialog, 3);
    ASSERT_EQ(dialog.Winners().size(), 3u);
    QStringList drawn = WinnerNumbers(dialog);
    // The winners are sorted and lowercased before comparing, because the draw order is random and
    // either spelling of +65a1 may win.
    drawn.sort(Qt::CaseInsensitive);
    EXPECT_EQ(drawn.join(',').toLower(), "+6502,+6503,+65a1") << "every distinct number wins";
    // Positions are numbered from 1, and the winner list's first column shows them.
    EXPECT_EQ(dialog.Winners()[0].Position, 1);
    EXPECT_EQ(dialog.WinnerList()->model()->index(2, 0).data().toString(), "3");
    const QStringList before = WinnerNumbers(dialog);
    // Four winners cannot be drawn from three distinct numbers. The refusal leaves the winners
    // already drawn in place.
    Pick(dialog, 4);
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "Not enough participants to choose the winners!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Not enough Participants");
    EXPECT_EQ(WinnerNumbers(dialog), before) << "a refused draw keeps the winners";
    vexa::test::SavePicture(dialog, "arsui_select_winner.png");
}

TEST_F(VoterSmsTest, IgnoringDuplicatesShowsEachNumberOnce)
{
    CSelectWinnerDlg dialog;
    dialog.SetParticipants({"+6502", "+65a1", "+6502", "+65A1"});
    // With duplicates ignored, the list shows each number once in its first spelling, +65a1,
    // sorted.
    dialog.SetIgnoreDuplicates(1);
    dialog.show();
    EXPECT_EQ(ListBox(dialog, "numberList"), (QStringList{"+6502", "+65a1"}));
    Pick(dialog, 1);
    // A dialog given no participants refuses even a single winner.
    CSelectWinnerDlg empty;
    empty.show();
    Pick(empty, 1);
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "Not enough participants to choose the winners!");
}

TEST_F(VoterSmsTest, WinnersGetOneJobToTheInterfaceOfTheTypeAndMode)
{
    // HTTP SMS is turned on so that the message types routed to HTTPSMS have an interface.
    SetHasHTTPSMS(true);
    StartInterfaces();
    const struct
    {
        int mode;
        int messageType;
        const char *interface;
    } cases[] = {{CResourceHandler::Standalone, 0, "GSMTerminalManager"},
                 {CResourceHandler::Server, 2, "GSMTerminalManager"},
                 {CResourceHandler::Agent, 1, "VexaAgent"},
                 {CResourceHandler::Agent, 3, "HTTPSMS"},
                 {CResourceHandler::Standalone, 4, "HTTPSMS"}};
    // In these cases the interface depends on the mode and message type. Types 0 and 2 go to
    // GSMTerminalManager in Standalone and Server mode, type 1 in Agent mode goes to VexaAgent,
    // and types 3 and 4 go to HTTPSMS.
    for (const auto &c : cases) {
        SCOPED_TRACE(
            c.interface + QStringLiteral(" %1/%2").arg(c.mode).arg(c.messageType).toStdString());
        CResourceHandler::GetInstance()->SetMode(c.mode);
        CSelectWinnerDlg dialog;
        dialog.SetParticipants({"+6591000001", "+6591000002"});
        dialog.show();
        Pick(dialog, 2);
        Write(dialog, "You won!", c.messageType);
        dialog.findChild<QComboBox *>("priorityCombo")->setCurrentIndex(1);
        // Ticking this box sets IgnoreDNC to 1 in the job, while the send-to-all test leaves it
        // unticked and gets 0.
        dialog.findChild<QCheckBox *>("ignoreSubscriptionCheck")->setChecked(true);
        ClickOn(dialog, "sendButton");
        EXPECT_EQ(m_driver.MessageBoxes().back().text, "Message sent successfully!");
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Message sent");
        // Exactly one job is expected on each pass, so Jobs() must return only the jobs queued
        // since its previous call.
        const std::vector<Job> jobs = Jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].interface, c.interface);
        EXPECT_EQ(jobs[0].header.InterfaceName, c.interface);
        EXPECT_EQ(jobs[0].header.JobType, 3);
        EXPECT_EQ(jobs[0].header.Origin, 7);
        EXPECT_EQ(jobs[0].header.IgnoreDNC, 1);
        EXPECT_EQ(jobs[0].header.SenderID, "");
        EXPECT_EQ(jobs[0].header.SubmitTime, clock.Now());
        EXPECT_EQ(jobs[0].body.JobID, 0);
        EXPECT_EQ(jobs[0].body.Message, "You won!");
        // DCS carries the message type combo's index, and Priority carries the priority combo's
        // index.
        EXPECT_EQ(jobs[0].body.DCS, c.messageType);
        EXPECT_EQ(jobs[0].body.Priority, 1);
        EXPECT_EQ(jobs[0].body.Numbers, WinnerNumbers(dialog)) << "in winner order";
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    }
}

TEST_F(VoterSmsTest, ChecksComeInOrderBeforeAnythingIsSent)
{
    StartInterfaces();
    SetGeneral("HTTPSMS", "DefaultDevice", "3"); // an HTTP type without the gateway
    CSelectWinnerDlg dialog;
    dialog.SetParticipants({"+6591000001"});
    dialog.show();
    // With that default device, the type combo starts with nothing selected.
    EXPECT_EQ(dialog.findChild<QComboBox *>("messageTypeCombo")->currentIndex(), -1);
    ClickOn(dialog, "sendButton");
    // An empty message is reported first, even before the check that winners have been drawn.
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "No Message") << "before the winners";
    Write(dialog, "Hello", -1);
    ClickOn(dialog, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "There are no valid winners!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "No valid winners");
    // Each failed check stops the send. The order is message, winners, message type and then
    // priority.
    Pick(dialog, 1);
    ClickOn(dialog, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select a valid message type!");
    Write(dialog, "Hello", 0);
    dialog.findChild<QComboBox *>("priorityCombo")->setCurrentIndex(-1);
    ClickOn(dialog, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select a valid priority level!");
    // None of the refused clicks queued a job.
    EXPECT_TRUE(Jobs().empty());
}

TEST_F(VoterSmsTest, NoInterfaceOfThatNameIsAnErrorNotASuccess)
{
    SetHasHTTPSMS(true);
    // Only GSMTerminalManager runs, so types 3 and 4, which route to HTTPSMS, find no interface.
    StartInterfaces({"GSMTerminalManager"});
    CSelectWinnerDlg winners;
    winners.SetParticipants({"+6591000001"});
    winners.show();
    Pick(winners, 1);
    Write(winners, "You won!", 3);
    ClickOn(winners, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Message not sent");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "The message was not sent: no interface \"HTTPSMS\" is running.");
    EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Warning);

    CSendSMSToAllDlg all;
    all.SetRecipients({"+6591000001"});
    all.show();
    Write(all, "Thanks for voting", 4);
    ClickOn(all, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Message not sent");
    // After the failed send, the send-to-all dialog stays open and unaccepted, with the message
    // kept.
    EXPECT_TRUE(all.isVisible()) << "the message stays for another try";
    EXPECT_EQ(all.result(), QDialog::Rejected);
}

TEST_F(VoterSmsTest, SendingWithoutRunningInterfacesIsAnError)
{
    // No interfaces are started here, which gives a different error text from a single missing
    // interface.
    CSendSMSToAllDlg all;
    all.SetRecipients({"+6591000001"});
    all.show();
    Write(all, "Thanks");
    ClickOn(all, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "The message was not sent: the message interfaces are not running.");
}

TEST_F(VoterSmsTest, SendToAllSendsEachNumberOnceInTheOrderHandedIn)
{
    StartInterfaces();
    CSendSMSToAllDlg dialog;
    dialog.SetRecipients({"+65b2", "+65a1", "+65B2", "+65a1", "+65c3"});
    m_driver.OnNextDialog<CSendSMSToAllDlg>([this](CSendSMSToAllDlg &shown) {
        // The list shows each number once regardless of case, in its first spelling, sorted.
        EXPECT_EQ(ListBox(shown, "recipientList"), (QStringList{"+65a1", "+65b2", "+65c3"}));
        ClickOn(shown, "sendButton");
        // Sending with an empty message only shows a box and keeps the dialog open.
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "No Message");
        Write(shown, "Thanks for voting");
        vexa::test::SavePicture(shown, "arsui_send_to_all.png");
        ClickOn(shown, "sendButton");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // A successful send accepts the dialog without any box, so the only box shown is the earlier
    // No Message one.
    EXPECT_EQ(m_driver.MessageBoxes().size(), 1u) << "no message confirms the send";
    const std::vector<Job> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The job keeps the order the numbers were handed in and drops later case variants such as
    // +65B2.
    EXPECT_EQ(jobs[0].body.Numbers, (QStringList{"+65b2", "+65a1", "+65c3"}));
    EXPECT_EQ(jobs[0].header.IgnoreDNC, 0);

    CSendSMSToAllDlg none;
    none.show();
    Write(none, "Hello");
    ClickOn(none, "sendButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "There are no valid recipients!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "No valid recipients");

    CSendSMSToAllDlg cancelled;
    cancelled.SetRecipients({"+65d4"});
    m_driver.OnNextDialog<CSendSMSToAllDlg>(
        [](CSendSMSToAllDlg &shown) { ClickOn(shown, "cancelButton"); });
    // Cancel rejects the dialog, and no job is queued.
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_TRUE(Jobs().empty());
}
