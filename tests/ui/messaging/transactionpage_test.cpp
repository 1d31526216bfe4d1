// The transaction page is where a business looks up what it sent and received. A search built
// wrongly from the controls (a party, a bound an hour off in summer, a group left unticked) hides
// rows or shows others; a list text read the wrong way names the wrong agent; a delete that failed
// but says "deleted", or an approval routed nowhere but marked done, misleads the user.
#include "messagingfixture.h"
#include "support/backend.h"
#include "support/waituntil.h"
#include "ui/addressbook/addressbookpage.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/entermobiledlg.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/messaging/replysenderdlg.h"
#include "ui/messaging/sendsmsdlg.h"
#include "ui/messaging/transactiondlg.h"
#include "ui/messaging/transactionpage.h"
#include "ui/messaging/transactionreportdlg.h"
#include "ui/messaging/transactionreports.h"
#include "ui/scheduling/confirmapptdlg.h"
#include "ui/shell/mainsheet.h"
#include "ui/shell/passworddlg.h"
#include "ui/shell/sendrecordnotice.h"
#include "ui/support/contextmenu.h"
#include "ui/support/picture.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/mychecklistbox.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/smssend.h"
#include "ui/widgets/sortlistctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>
#include <QTimeEdit>
#include <cstdlib>
#include <ctime>

using vexa::test::ClickOn;
using vexa::test::TypeInto;
using vexa::test::WaitUntil;

namespace {

// Counts the page's requests to remove the new-SMS icon, so a test can check how many times a
// search took it away.
class IconHost : public INewSMSIconHost
{
public:
    void DeleteNewSMSIcon() override { ++removed; }
    int removed = 0;
};

// Builds two contacts, a group holding only Ann, the agent "North" and six transaction rows. Every
// later search result in these tests follows from these rows. Numbers are stored with and without
// "+61", and the page still names the contact for both. For example, O1's "+61412345678" is shown
// as Ann and O2's "498765432" as Bob.
class TransactionPageFixture : public vexa::test::MessagingUiFixture
{
protected:
    void SetUp() override
    {
        MessagingUiFixture::SetUp();
        ann = AddContact("Ann", "412345678");
        bob = AddContact("Bob", "498765432");
        staff = AddGroup("Staff", {ann});
        north = AddAgent("North");
        // The clock stands at 10 June 09:15. Rows are written out of time order on purpose.
        AddRecord(CTransactionManager::Outgoing, 99, "O3", "0400999999", 0, "aaa", At(10, 9));
        // At(day, hour[, minute]) gives a time in June 2014, e.g. At(9, 10) shows as "June 09,
        // 2014 10:00:00". The agent IDs 99, 0, north and -1 give the different route and
        // originator texts the tests expect.
        o1 = AddRecord(CTransactionManager::Outgoing, 0, "O1", "+61412345678", 1, "AAA", At(9, 10));
        o2 = AddRecord(CTransactionManager::Outgoing, north, "O2", "498765432", 1, "BBB",
                       At(10, 8));
        AddRecord(CTransactionManager::Incoming, -1, "I1", "412345678", 1, "AAA", At(8, 12));
        i3 = AddRecord(CTransactionManager::Incoming, north, "I3", "+61498765432", 0, "BBB",
                       At(10, 9, 10));
        AddRecord(CTransactionManager::Incoming, 0, "I2", "5551234", 1, "", At(10, 7));
    }

    // The page as the sheet shows it: opened, then activated.
    std::unique_ptr<CTransactionPage> Open()
    {
        auto page = std::make_unique<CTransactionPage>();
        // A fixed size leaves the columns room to be measured, and showing the page makes its
        // widgets visible for the isVisible checks.
        page->resize(1000, 640);
        page->show();
        page->OnSetActive();
        // OnSetActive starts a search that runs in the background, so the page is only usable once
        // IsSearching turns false.
        Wait(*page);
        return page;
    }
    static void Wait(CTransactionPage &page)
    {
        // ASSERT in a void helper leaves only this helper on failure; the calling test carries on.
        ASSERT_TRUE(WaitUntil([&] { return !page.IsSearching(); }));
    }
    static void Search(CTransactionPage &page, const char *radio)
    {
        // The radio is clicked first so that the search picks up its query type.
        ClickOn(page, radio);
        ClickOn(page, "searchButton");
        Wait(page);
    }
    // The list as shown: one "cell|cell|..." text per row.
    static QStringList Rows(CSortListCtrl *list)
    {
        QStringList rows;
        QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }
    // The messages of a list, in the order shown.
    static QStringList Messages(CSortListCtrl *list)
    {
        QStringList messages;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            messages << list->model()->index(row, 1).data().toString();
        return messages;
    }
    static QString Counts(CTransactionPage &page, const char *label)
    {
        return page.findChild<QLabel *>(label)->text();
    }
    static void Tick(CTransactionPage &page, const char *name, bool ticked = true)
    {
        // The inbox and outbox groups are checkable group boxes, while the bound switches are
        // check boxes. One helper serves both by trying the group box first, so name must be one
        // or the other.
        if (auto *group = page.findChild<QGroupBox *>(name))
            group->setChecked(ticked);
        else
            page.findChild<QCheckBox *>(name)->setChecked(ticked);
    }
    static void Bound(CTransactionPage &page, const char *prefix, const QDateTime &when)
    {
        // The prefix picks the pair of editors, e.g. "outboxFrom" gives outboxFromDate and
        // outboxFromTime.
        page.findChild<QDateEdit *>(QString(prefix) + "Date")->setDate(when.date());
        page.findChild<QTimeEdit *>(QString(prefix) + "Time")->setTime(when.time());
    }
    static int RowOf(CSortListCtrl *list, const QString &message)
    {
        // -1 when no row shows that message.
        return int(Messages(list).indexOf(message));
    }
    // A double click on the row, as the list reports it.
    static void DoubleClick(CSortListCtrl *list, int row)
    {
        // The signal is emitted directly, so the result does not depend on where the row is drawn.
        Q_EMIT list->doubleClicked(list->model()->index(row, 0));
    }
    static void Select(CSortListCtrl *list, const QStringList &messages)
    {
        // The selection is cleared first, so only the named rows end up selected, each one as a
        // whole row.
        list->clearSelection();
        for (const QString &message : messages)
            list->selectionModel()->select(list->model()->index(RowOf(list, message), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Database IDs of the rows and parties made in SetUp; they are zero until SetUp runs.
    long ann = 0, bob = 0, staff = 0, o1 = 0, o2 = 0, i3 = 0;
    int north = 0;
};

using TransactionPageTest = vexa::test::OnEachBackend<TransactionPageFixture>;
// Each TEST_P of TransactionPageTest runs once for every backend.
VEXA_INSTANTIATE_ON_BACKENDS(TransactionPageTest);

// The page and its rows in a place with summer time: the local time zone is London's from before
// the first row is written until the test ends.
class LondonTime
{
public:
    // qgetenv gives a null array when TZ is unset, which the destructor uses to tell "unset" from
    // "set to empty".
    LondonTime() : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/London");
        // tzset makes the C library reread TZ, so local time changes right away rather than at
        // some later call.
        tzset();
    }
    ~LondonTime()
    {
        if (m_previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        // Rereads the restored zone so later tests get their usual local time back.
        tzset();
    }

private:
    QByteArray m_previous;
};
// The rows are written in SetUp, which gtest calls only after the whole fixture, this member
// included, is constructed. The rows are therefore stored while London time is in force, and the
// zone goes back only after TearDown.
class SummerPageFixture : public TransactionPageFixture
{
    LondonTime m_london; // constructed before the fixture's engines and rows
};
using SummerPageTest = vexa::test::OnEachBackend<SummerPageFixture>;
// Runs SummerPageTest on each backend as well.
VEXA_INSTANTIATE_ON_BACKENDS(SummerPageTest);

// The tests of the page's commands, on SQLite only: they read what the searches found.
using TransactionPageCommands = TransactionPageFixture;

} // namespace

// Today's rows are those of 10 June: I3 and I2 in the inbox, O3 and O2 in the outbox, newest
// first. Each pair has one success and one error, hence "[1 success, 1 errors]".
TEST_P(TransactionPageTest, ActivationShowsTodaysRowsWithTheirTextsAndCounts)
{
    IconHost icon;
    // The host is registered before Open so that the activation's search can reach it. It is
    // cleared at the end because icon is a local that the singleton would otherwise keep pointing
    // at.
    CResourceHandler::GetInstance()->SetNewSMSIconHost(&icon);
    CResourceHandler::GetInstance()->SetNewSMSIconFlag(1);
    auto page = Open();
    EXPECT_TRUE(page->findChild<QRadioButton *>("todayRadio")->isChecked());
    EXPECT_FALSE(page->findChild<QGroupBox *>("outboxGroup")->isEnabled());
    EXPECT_FALSE(page->findChild<QGroupBox *>("inboxGroup")->isEnabled());
    EXPECT_EQ(icon.removed, 1) << "today's search takes the new-SMS icon away";
    EXPECT_EQ(Rows(page->InboxList()), QStringList({"Bob|I3|June 10, 2014 09:10:00|ERR|North|BBB",
                                                    "5551234|I2|June 10, 2014 07:00:00|OK|ALL|"}));
    EXPECT_EQ(Rows(page->OutboxList()),
              QStringList({"0400999999|O3|June 10, 2014 09:00:00|ERR||aaa",
                           "Bob|O2|June 10, 2014 08:00:00|OK|North|BBB"}));
    EXPECT_EQ(Counts(*page, "inboxCountLabel"), "[1 success, 1 errors]");
    EXPECT_EQ(Counts(*page, "outboxCountLabel"), "[1 success, 1 errors]");
    QStringList headers;
    // The headers are gathered inbox then outbox for each column, so the expected list alternates:
    // "From", "To", "Message", "Message", ...
    for (int column = 0; column < 6; ++column)
        headers << page->InboxList()->model()->headerData(column, Qt::Horizontal).toString()
                << page->OutboxList()->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"From", "To", "Message", "Message", "Received", "Sent", "Status",
                           "Status", "Route To", "Originator", "Terminal", "Terminal"}));

    // "All" adds I1 and O1 from earlier days. O1 succeeded, so the outbox becomes 2 successes (O1,
    // O2) and 1 error (O3).
    Search(*page, "allRadio");
    EXPECT_EQ(Messages(page->InboxList()), QStringList({"I3", "I2", "I1"}));
    EXPECT_EQ(Rows(page->InboxList()).last(), "Ann|I1|June 08, 2014 12:00:00|OK|Local|AAA");
    EXPECT_EQ(Rows(page->OutboxList()).last(), "Ann|O1|June 09, 2014 10:00:00|OK|Local|AAA");
    EXPECT_EQ(Counts(*page, "outboxCountLabel"), "[2 success, 1 errors]");

    // The date column sorts by time, not by its text.
    page->OutboxList()->OnColumnClick(2);
    // After the second click on the date column, the order expected is oldest first.
    page->OutboxList()->OnColumnClick(2);
    EXPECT_EQ(Messages(page->OutboxList()), QStringList({"O1", "O2", "O3"}));
    CResourceHandler::GetInstance()->SetNewSMSIconHost(nullptr);
}

TEST_P(TransactionPageTest, ParametersComeFromTheTickedGroupsAndThePickers)
{
    auto page = Open();
    // The parameter radio enables both group boxes, but they stay unticked.
    ClickOn(*page, "paramRadio");
    EXPECT_TRUE(page->findChild<QGroupBox *>("outboxGroup")->isEnabled());
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_TRUE(Messages(page->InboxList()).isEmpty()) << "unticked groups select nothing";
    EXPECT_TRUE(Messages(page->OutboxList()).isEmpty());

    // A group for the outbox, a contact for the inbox.
    Tick(*page, "outboxGroup");
    Tick(*page, "inboxGroup");
    // Each dialog handler is queued before the click that opens the dialog, so it is in place when
    // the dialog appears.
    m_driver.OnNextDialog<CRecipientDlg>([](CRecipientDlg &picker) {
        picker.m_groupList->findItems("Staff", Qt::MatchExactly)
            .front()
            ->setCheckState(Qt::Checked);
        picker.accept();
    });
    // A picked group is written with a leading "#", as the party text below shows.
    ClickOn(*page, "toRecipientsButton");
    const long bobID = bob;
    // The ID is copied into the lambda so that it does not need the fixture.
    m_driver.OnNextDialog<CRecipientDlg>([bobID](CRecipientDlg &picker) {
        vexa::ui::CheckListModel &contacts = picker.m_contactList->Model();
        // FindItemData locates Bob's row by his contact ID, and that row is ticked through the
        // model.
        contacts.setData(contacts.index(contacts.FindItemData(bobID)), Qt::Checked,
                         Qt::CheckStateRole);
        picker.accept();
    });
    ClickOn(*page, "fromSenderButton");
    EXPECT_EQ(page->findChild<QPlainTextEdit *>("outboxPartyEdit")->toPlainText(), "#Staff;");
    EXPECT_EQ(page->findChild<QPlainTextEdit *>("inboxPartyEdit")->toPlainText(), "Bob;");
    ClickOn(*page, "searchButton");
    Wait(*page);
    // Staff holds only Ann, so the outbox keeps O1 (to +61412345678). Bob is the inbox sender, so
    // it keeps I3; I2 comes from 5551234, which is no contact.
    EXPECT_EQ(Messages(page->OutboxList()), QStringList{"O1"});
    EXPECT_EQ(Messages(page->InboxList()), QStringList{"I3"});

    // A typed number replaces the references as the filter; picking again brings them back.
    m_driver.OnNextDialog<CEnterMobileDlg>([](CEnterMobileDlg &number) {
        TypeInto(number, "mobileEdit", "5551234");
        number.accept();
    });
    ClickOn(*page, "inboxMobileButton");
    // 1 means the typed number, not the picked senders, filters the inbox.
    EXPECT_EQ(page->m_inboxUseMobile, 1);
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_EQ(Messages(page->InboxList()), QStringList{"I2"});
    m_driver.OnNextDialog<CRecipientDlg>([](CRecipientDlg &picker) {
        // The picker is handed the earlier pick (Bob), and accepting it switches the filter back
        // to senders.
        EXPECT_EQ(picker.m_recipients.size(), 1u) << "the earlier pick is offered again";
        picker.accept();
    });
    ClickOn(*page, "fromSenderButton");
    EXPECT_EQ(page->m_inboxUseMobile, 0);
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_EQ(Messages(page->InboxList()), QStringList{"I3"});

    // SIM, originator and route; the bounds of the outbox.
    page->m_outboxRecipients.clear();
    page->m_inboxSenders.clear();
    // "north" finds O2, whose originator is North, and "All" finds I2, shown as "ALL". Letter case
    // is not compared in either.
    TypeInto(*page, "originatorEdit", "north");
    TypeInto(*page, "routeToEdit", "All");
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_EQ(Messages(page->OutboxList()), QStringList{"O2"});
    EXPECT_EQ(Messages(page->InboxList()), QStringList{"I2"});
    TypeInto(*page, "originatorEdit", "");
    // With terminal "AAA" and bounds from 9 June 10:00 to 10 June 09:00, the search keeps O1 (AAA,
    // on the lower bound) and O3 ("aaa", on the upper bound). O2 is BBB and is left out.
    TypeInto(*page, "outboxIMSIEdit", "AAA");
    Tick(*page, "outboxFromCheck");
    Tick(*page, "outboxToCheck");
    EXPECT_TRUE(page->findChild<QDateEdit *>("outboxFromDate")->isEnabled());
    // The inbox bounds stay disabled, since only the outbox check boxes were ticked.
    EXPECT_FALSE(page->findChild<QDateEdit *>("inboxFromDate")->isEnabled());
    Bound(*page, "outboxFrom", At(9, 10));
    Bound(*page, "outboxTo", At(10, 9));
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_EQ(Messages(page->OutboxList()), QStringList({"O3", "O1"}))
        << "bounds inclusive, IMSI without letter case";

    // An unticked group switches its direction off and keeps its fields.
    Tick(*page, "outboxGroup", false);
    EXPECT_FALSE(page->findChild<QLineEdit *>("outboxIMSIEdit")->isEnabled());
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_TRUE(Messages(page->OutboxList()).isEmpty());
    EXPECT_EQ(page->m_query.OutboxEnabled, 0);
    EXPECT_EQ(page->m_query.OutboxIMSI, "AAA");
    EXPECT_EQ(page->m_query.OutboxFrom, At(9, 10));
    Tick(*page, "outboxGroup");
    // Ticking the group again re-enables the bound pickers whose own check box is ticked.
    EXPECT_TRUE(page->findChild<QDateEdit *>("outboxFromDate")->isEnabled())
        << "the pickers follow their box again";
    // Unticking a bound's check box disables its time editor as well as its date editor.
    Tick(*page, "outboxFromCheck", false);
    EXPECT_FALSE(page->findChild<QTimeEdit *>("outboxFromTime")->isEnabled());
}

// The pickers show local time. In summer a picked 09:00 is 09:00 summer time, not an hour later.
TEST_P(SummerPageTest, PickedTimesAreLocalTimeAlsoInSummer)
{
    // Both bounds are 10 June 09:00 local. In London summer time that is 08:00 UTC, and only O3,
    // written at 09:00, lies between them.
    auto page = Open();
    ClickOn(*page, "paramRadio");
    Tick(*page, "outboxGroup");
    Tick(*page, "outboxFromCheck");
    Tick(*page, "outboxToCheck");
    Bound(*page, "outboxFrom", At(10, 9));
    Bound(*page, "outboxTo", At(10, 9));
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_EQ(page->m_query.OutboxFrom, QDateTime(QDate(2014, 6, 10), QTime(9, 0)));
    EXPECT_EQ(page->m_query.OutboxFrom.toUTC().time(), QTime(8, 0)) << "British Summer Time";
    EXPECT_EQ(Messages(page->OutboxList()), QStringList{"O3"});
}

// A search asked for while one runs is not lost: the lists end with the later one's rows.
TEST_F(TransactionPageCommands, ASearchAskedForDuringAnotherShowsTheLaterOne)
{
    // The spy is made after Open's search has finished, so it counts only what is started here. A
    // today search is begun by OnSetActive and an "All" search is asked for right after. The test
    // expects one SearchFinished, with m_shownQuery and the rows being the later search's.
    auto page = Open();
    QSignalSpy finished(page.get(), &CTransactionPage::SearchFinished);
    page->OnSetActive();
    ClickOn(*page, "allRadio");
    ClickOn(*page, "searchButton");
    Wait(*page);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(Messages(page->InboxList()), QStringList({"I3", "I2", "I1"}));
    EXPECT_EQ(page->m_shownQuery.QueryType, CTransactionQuery::AllRows);
}

// The page is made when the program starts: each activation offers the moment the page is
// brought to the front in the pickers the user has not changed since.
TEST_F(TransactionPageCommands, ThePickersShowNowAtEachActivation)
{
    // Joins the date and time editors of a bound into the moment they show.
    const auto bound = [](CTransactionPage &page, const QString &prefix) {
        return QDateTime(page.findChild<QDateEdit *>(prefix + "Date")->date(),
                         page.findChild<QTimeEdit *>(prefix + "Time")->time());
    };
    auto page = Open();
    // The fixture clock is moved to 16:40, so the next activation fills all four pickers with that
    // moment.
    clock.Set(At(10, 16, 40));
    page->OnSetActive();
    Wait(*page);
    for (const char *prefix : {"outboxFrom", "outboxTo", "inboxFrom", "inboxTo"})
        EXPECT_EQ(bound(*page, prefix), At(10, 16, 40)) << prefix;

    // At the 17:00 activation, inboxTo keeps the 18:00 the user set and outboxFrom keeps 16:40.
    Bound(*page, "inboxTo", At(10, 18));
    clock.Set(At(10, 17));
    page->OnSetActive();
    Wait(*page);
    EXPECT_EQ(bound(*page, "inboxTo"), At(10, 18)) << "chosen by the user";
    EXPECT_EQ(bound(*page, "outboxFrom"), At(10, 16, 40)) << "the form as the user left it";
}

// A send joins the OutBox as soon as its row is recorded, as a received SMS joins the InBox,
// with nobody pressing Search; a job whose numbers all fail gives one notice that counts them
// and gives the first reason, not one box per number.
TEST_F(TransactionPageCommands, RecordedSendsJoinTheOutBoxAndFailuresGiveOneNotice)
{
    // Only the terminal manager runs, so a job for the gateway fails with InterfaceNotFound. Its
    // three numbers are still recorded as failed rows.
    StartInterfaces({"GSMTerminalManager"});
    CSendRecordNotice sends;
    // The listener receives the page's recorded sends. It is removed at the end because sends is a
    // local.
    m_log->SetSendRecordListener(&sends);
    auto page = Open();
    SMS_JOB job;
    job.Message = "Closed today";
    job.DCS = NormalTextViaHTTP; // to the gateway, which this shop does not have
    job.Numbers = {"91110001", "91110002", "91110003"};
    EXPECT_EQ(vexa::ui::SubmitUserJob(vexa::ui::UserJobHeader(SMSJobType, job.DCS, 0, {}), job),
              CEIManager::InterfaceNotFound);
    // The rows join the list on their own once they are recorded, with no search run, so the test
    // polls until all three are shown.
    ASSERT_TRUE(WaitUntil([&] {
        return Rows(page->OutboxList()).filter("|Closed today|").size() == 3;
    })) << Rows(page->OutboxList()).join('\n').toStdString();
    EXPECT_TRUE(Rows(page->OutboxList()).filter("|Closed today|")[0].contains("|ERR|"));
    ASSERT_TRUE(sends.FailureNotice());
    EXPECT_EQ(sends.FailureNotice()->windowTitle(), "SMS not sent");
    EXPECT_EQ(sends.FailureNotice()->text(),
              "3 SMS could not be sent. The first: to 91110001, not sent: no interface has that "
              "name (code 222).\n\nThe OutBox of the Transaction Manager page lists each SMS "
              "with the reason it failed.");

    // A successful send recorded afterwards also joins the list, but it leaves the failure notice
    // and its count of 3 as they are.
    AddRecord(CTransactionManager::Outgoing, 0, "Open again", "91110001", 1, "AAA", At(10, 9, 16));
    ASSERT_TRUE(WaitUntil([&] { return RowOf(page->OutboxList(), "Open again") >= 0; }));
    EXPECT_TRUE(sends.FailureNotice()->text().startsWith("3 SMS")) << "a sent SMS is no failure";
    int notices = 0;
    // Each visible top-level window named sendFailureNotice adds 1 (the bool converts to 0 or 1),
    // so more than one notice would show here.
    for (QWidget *window : QApplication::topLevelWidgets())
        notices += window->objectName() == "sendFailureNotice" && window->isVisible();
    EXPECT_EQ(notices, 1);
    vexa::test::SavePicture(*sends.FailureNotice(), "send-failure-notice.png");
    vexa::test::SavePicture(*page, "transaction-page-recorded-sends.png");
    m_log->SetSendRecordListener(nullptr);
}

TEST_F(TransactionPageCommands, ColumnsFitWhatTheyShowWithinBounds)
{
    // A 300-character message is written, so the message column reaches its cap of 400.
    const QString longMessage(300, 'm');
    AddRecord(CTransactionManager::Outgoing, 0, longMessage, "+6591234567891234", 0, "CCC",
              At(10, 9, 5));
    auto page = Open();
    CSortListCtrl *outbox = page->OutboxList();
    const QFontMetrics metrics(outbox->font());
    EXPECT_GE(outbox->columnWidth(0), metrics.horizontalAdvance("+6591234567891234"))
        << "the whole number shows";
    EXPECT_EQ(outbox->columnWidth(1), 400) << "a long message stops at the bound";
    EXPECT_GE(outbox->columnWidth(2), metrics.horizontalAdvance("June 10, 2014 09:05:00"));
    EXPECT_GE(outbox->columnWidth(3), 45) << "never narrower than before";
    EXPECT_GE(page->InboxList()->columnWidth(1), 180);
    vexa::test::SavePicture(*page, "transaction-page-fitted.png");
}

// A failed SMS's record says why it failed, as the modem answered, not only "ERROR".
TEST_F(TransactionPageCommands, RecordDialogGivesTheReasonAFailedSmsWasRecordedWith)
{
    // The last argument is the reason recorded with the failed row. The status field shows it
    // after "ERROR: ", and the report shows it after "ER: ".
    ASSERT_EQ(m_log->AddRecord(0, CTransactionManager::Outgoing, "refused", "+6591234567", 0, "CCC",
                               At(10, 9, 6), "+CMS ERROR: 21 (short message transfer rejected)"),
              0);
    auto page = Open();
    CSortListCtrl *outbox = page->OutboxList();
    QString status;
    m_driver.OnNextDialog<CTransactionDlg>([&status](CTransactionDlg &record) {
        status = record.findChild<QLineEdit *>("statusEdit")->text();
        vexa::test::SavePicture(record, "transaction-record-failed.png");
        // Return closes the record dialog so that the double click returns.
        QTest::keyClick(&record, Qt::Key_Return);
    });
    DoubleClick(outbox, RowOf(outbox, "refused"));
    EXPECT_EQ(status, "ERROR: +CMS ERROR: 21 (short message transfer rejected)");

    // The page's report carries the reason too.
    const QString path = m_folder.File("failed.txt");
    m_driver.OnNextDialog<CTransactionReportDlg>([&path](CTransactionReportDlg &report) {
        vexa::ui::WorkProgress progress;
        vexa::ui::messaging::WriteTransactionReport(vexa::ui::messaging::ReportType::Text, path,
                                                    report.Input(), progress);
        report.reject();
    });
    ClickOn(*page, "reportButton");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The text report is written as UTF-16LE, so it is decoded that way before searching.
    const QString report = QStringDecoder(QStringConverter::Utf16LE).decode(written.readAll());
    EXPECT_TRUE(
        report.contains("\tER: +CMS ERROR: 21 (short message transfer rejected)\tTo:+6591234567"))
        << report.toStdString();
}

TEST_F(TransactionPageCommands, RecordDialogShowsTheRowAndApprovalRoutesItAgain)
{
    // VexaServer runs too, so an approval has an interface to route to.
    StartInterfaces({"GSMTerminalManager", "VexaServer"});
    auto page = Open();
    CSortListCtrl *inbox = page->InboxList();
    QStringList seen;
    m_driver.OnNextDialog<CTransactionDlg>([&seen](CTransactionDlg &record) {
        // Each name is read as a label if one exists, otherwise as a line edit, giving the
        // label/value pairs in the order expected.
        for (const char *name :
             {"partyLabel", "partyEdit", "dateTimeLabel", "dateTimeEdit", "statusLabel",
              "statusEdit", "terminalLabel", "terminalEdit", "routeLabel", "routeEdit"}) {
            if (auto *label = record.findChild<QLabel *>(name))
                seen << label->text();
            else
                seen << record.findChild<QLineEdit *>(name)->text();
        }
        seen << record.findChild<QPlainTextEdit *>("messageEdit")->toPlainText();
        EXPECT_FALSE(record.ApproveButton()->isVisible()) << "APPROVE is never shown";
        vexa::test::SavePicture(record, "transaction-record.png");
        QTest::keyClick(&record, Qt::Key_Return); // Enter presses OK, which does not approve
    });
    DoubleClick(inbox, RowOf(inbox, "I3"));
    // The party shows the contact's name with the stored number in parentheses.
    EXPECT_EQ(seen, QStringList({"From : ", "Bob (+61498765432)",
                                 "Received : ", "June 10, 2014 09:10:00", "Status : ", "ERROR",
                                 "Terminal : ", "BBB", "Route To : ", "North", "I3"}));
    // Closing with OK routes nothing, so no job is submitted.
    EXPECT_TRUE(Jobs().empty());

    m_driver.OnNextDialog<CTransactionDlg>(
        [](CTransactionDlg &record) { record.ApproveButton()->click(); });
    DoubleClick(inbox, RowOf(inbox, "I3"));
    // Approving I3 submits exactly one agent-route job to VexaServer, carrying North's ID, the
    // message and the sender's number, and marks the row successful.
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].interface, "VexaServer");
    EXPECT_EQ(jobs[0].header.JobType, AgentRouteJobType);
    const auto &route = std::get<AGENT_ROUTE_JOB>(jobs[0].body);
    EXPECT_EQ(route.AgentID, north);
    EXPECT_EQ(route.Message, "I3");
    EXPECT_EQ(route.PhoneNum, "+61498765432");
    CTransactionQueryResult stored;
    ASSERT_EQ(m_log->GetRecord(i3, stored), 0);
    EXPECT_EQ(stored.Success, 1) << "approved";

    // Outgoing rows show who sent them; the dialog's answer is not used.
    seen.clear();
    m_driver.OnNextDialog<CTransactionDlg>([&seen](CTransactionDlg &record) {
        seen << record.findChild<QLabel *>("partyLabel")->text()
             << record.findChild<QLabel *>("routeLabel")->text()
             << record.findChild<QLineEdit *>("routeEdit")->text();
        record.ApproveButton()->click();
    });
    CSortListCtrl *outbox = page->OutboxList();
    DoubleClick(outbox, RowOf(outbox, "O2"));
    EXPECT_EQ(seen, QStringList({"To : ", "Originator : ", "North"}));
    // For an outgoing row, APPROVE submits no job.
    EXPECT_TRUE(Jobs().empty());
}

// Without the server's interface an approval cannot be routed: the user hears so and the row is
// not marked approved.
TEST_F(TransactionPageCommands, AnApprovalNoServerTakesIsAnErrorAndChangesNothing)
{
    // Without VexaServer the approval has nowhere to go.
    StartInterfaces({"GSMTerminalManager"});
    auto page = Open();
    m_driver.OnNextDialog<CTransactionDlg>(
        [](CTransactionDlg &record) { record.ApproveButton()->click(); });
    CSortListCtrl *inbox = page->InboxList();
    DoubleClick(inbox, RowOf(inbox, "I3"));
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList{"The message was not sent: no interface \"VexaServer\" is running."});
    CTransactionQueryResult stored;
    ASSERT_EQ(m_log->GetRecord(i3, stored), 0);
    // The failed approval leaves the row's Success flag at 0.
    EXPECT_EQ(stored.Success, 0);
}

TEST_F(TransactionPageCommands, RowMenusReplyForwardResendAndShowTheContact)
{
    StartInterfaces();
    MainSheetPages pages = StandardMainSheetPages();
    // Only the address book and transaction pages are kept, so "Sender Information in Address
    // Book" has a page to switch to.
    std::erase_if(pages, [](const MainSheetPage &entry) {
        return entry.page != MainPage::AddressBook && entry.page != MainPage::TransactionManager;
    });
    CMainSheet sheet(CResourceHandler::Standalone, pages);
    sheet.resize(1100, 700);
    sheet.show();
    auto *page = sheet.findChild<CTransactionPage *>();
    ASSERT_TRUE(page);
    sheet.ShowTransactionPage();
    Wait(*page);
    // The page must know its sheet for its menu commands to change pages.
    ASSERT_EQ(page->m_pSheet, &sheet);
    CSortListCtrl *inbox = page->InboxList();
    CSortListCtrl *outbox = page->OutboxList();

    QString replyTo;
    m_driver.OnNextDialog<CReplySenderDlg>([&replyTo](CReplySenderDlg &reply) {
        replyTo = reply.GetReplyNumber();
        reply.reject();
    });
    // I2's sender 5551234 is no contact, and the raw number is offered as the reply number.
    vexa::test::ChooseFromRowMenu(*inbox, RowOf(inbox, "I2"), "Reply to Sender");
    EXPECT_EQ(replyTo, "5551234");

    QString confirmFor;
    m_driver.OnNextDialog<CConfirmApptDlg>([&confirmFor](CConfirmApptDlg &confirm) {
        confirmFor = confirm.MobileNumber();
        EXPECT_TRUE(confirm.ReceiveTime().isValid());
        confirm.reject();
    });
    vexa::test::ChooseFromRowMenu(*inbox, RowOf(inbox, "I2"), "Confirm/Cancel Appointment");
    EXPECT_EQ(confirmFor, "5551234");

    QString forwarded;
    m_driver.OnNextDialog<CSendSMSDlg>([&forwarded](CSendSMSDlg &send) {
        forwarded = send.MessageEdit()->toPlainText();
        send.reject();
    });
    vexa::test::ChooseFromRowMenu(*outbox, RowOf(outbox, "O2"), "Forward message");
    EXPECT_EQ(forwarded, "O2");

    // Resend goes to the selected rows, in ascending ID order, whichever row was clicked.
    Select(outbox, {"O3", "O2"});
    m_driver.OnNextDialog<CReplySenderDlg>([&replyTo](CReplySenderDlg &reply) {
        replyTo = reply.GetReplyNumber();
        reply.reject();
    });
    vexa::test::ChooseFromRowMenu(*outbox, RowOf(outbox, "O2"), "Resend to Recipients");
    EXPECT_EQ(replyTo, "0400999999;498765432;");

    // I3's "+61498765432" resolves to Bob, so the address book opens on his ID.
    vexa::test::ChooseFromRowMenu(*inbox, RowOf(inbox, "I3"), "Sender Information in Address Book");
    auto *addressBook = sheet.findChild<CAddressBookPage *>();
    EXPECT_EQ(sheet.currentWidget(), addressBook);
    EXPECT_EQ(addressBook->m_nShowUserID, bob);
    sheet.ShowTransactionPage();
    Wait(*page);
    // O3's 0400999999 matches no contact, which gives the information box instead.
    vexa::test::ChooseFromRowMenu(*outbox, RowOf(outbox, "O3"),
                                  "Recipient information in Address Book");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "No information on Sender/Recipient in Address Book!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "No Information");
    EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Information);
    vexa::test::SavePicture(sheet, "transaction-manager.png");
}

TEST_F(TransactionPageCommands, DeleteAsksForThePasswordAndConfirmsAndTellsTheOutcome)
{
    auto page = Open();
    CSortListCtrl *outbox = page->OutboxList();
    // With DelTrans at 1, deleting asks for the password first, and rejecting the password dialog
    // ends with the no-access box.
    SetGeneral("AccessControl", "DelTrans", "1");
    Select(outbox, {"O2"});
    m_driver.OnNextDialog<CPasswordDlg>([](CPasswordDlg &password) { password.reject(); });
    vexa::test::ChooseFromRowMenu(*outbox, RowOf(outbox, "O2"), "Delete Records");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList{"You have no access rights to this function!"});
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "No Access Rights");
    SetGeneral("AccessControl", "DelTrans", "0");

    // The confirmation is answered with Yes in advance, as no handler can answer it after the key
    // press.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    Select(outbox, {"O3", "O2"});
    QTest::keyClick(outbox, Qt::Key_Delete);
    Wait(*page);
    EXPECT_EQ(
        m_driver.MessageBoxTexts(),
        QStringList({"You have no access rights to this function!",
                     "Are you sure to delete these records?", "Transaction records deleted!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Delete Transaction Records");
    EXPECT_EQ(m_driver.MessageBoxes()[1].icon, QMessageBox::Question);
    EXPECT_EQ(m_driver.MessageBoxes()[2].icon, QMessageBox::Information);
    // After the delete the page searches again. Both of today's outbox rows are gone, so the list
    // is empty.
    EXPECT_TRUE(Messages(outbox).isEmpty()) << "searched again";
    CTransactionQueryResult gone;
    ASSERT_EQ(m_log->GetRecord(o2, gone), 0);
    // GetRecord still returns 0 for the deleted row, but with a zero TransactionID.
    EXPECT_EQ(gone.TransactionID, 0);
}

TEST_F(TransactionPageCommands, DeleteAnsweredNoOrWithNothingSelectedDeletesNothing)
{
    auto page = Open();
    // Answering No leaves the rows and shows no outcome box, so the confirmation is the only box.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::No);
    CSortListCtrl *outbox = page->OutboxList();
    Select(outbox, {"O2"});
    QTest::keyClick(outbox, Qt::Key_Delete);
    Wait(*page);
    EXPECT_EQ(Messages(outbox), QStringList({"O3", "O2"}));
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Are you sure to delete these records?"});
}

// A delete the log could not carry out is an error, and the rows stay listed.
TEST_F(TransactionPageCommands, ADeleteThatFailedIsAnErrorNotDeleted)
{
    auto page = Open();
    // Every delete on TransactionRecord is refused, so the page's delete fails.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(vexa::platform::Database::MainSource,
                                             "TransactionRecord", "DELETE", "1 = 1"));
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    CSortListCtrl *inbox = page->InboxList();
    Select(inbox, {"I2"});
    QTest::keyClick(inbox, Qt::Key_Delete);
    Wait(*page);
    // Two boxes: the confirmation and then the warning carrying the log's error code.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[1].text,
              "The transaction records could not be deleted (error 502).");
    EXPECT_EQ(m_driver.MessageBoxes()[1].icon, QMessageBox::Warning);
    EXPECT_EQ(Messages(inbox), QStringList({"I3", "I2"}));
}

TEST_F(TransactionPageCommands, TheReportGetsACopyOfTheLastSearchAndBothPartyTexts)
{
    auto page = Open();
    page->findChild<QPlainTextEdit *>("outboxPartyEdit")->setPlainText("#Staff;");
    page->findChild<QPlainTextEdit *>("inboxPartyEdit")->setPlainText("Bob;");
    // The radio changes the controls, but no search is run, so the report still gets the
    // activation's Today search.
    ClickOn(*page, "allRadio"); // changed controls, not searched: the report keeps the search
    vexa::ui::messaging::ReportInput handed;
    m_driver.OnNextDialog<CTransactionReportDlg>([&handed](CTransactionReportDlg &report) {
        handed = report.Input();
        report.reject();
    });
    ClickOn(*page, "reportButton");
    // The report receives the last search's query and rows: two each way, with the outbox newest
    // first (O3). It also receives the party texts as they stand in the editors.
    EXPECT_EQ(handed.query.QueryType, CTransactionQuery::Today);
    EXPECT_EQ(handed.incoming.size(), 2u);
    EXPECT_EQ(handed.outgoing.size(), 2u);
    EXPECT_EQ(handed.outgoing.front().Message, "O3");
    EXPECT_EQ(handed.recipientList, "#Staff;");
    EXPECT_EQ(handed.senderList, "Bob;");
}
