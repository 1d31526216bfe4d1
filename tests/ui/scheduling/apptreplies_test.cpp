// What people answered to their appointment reminders, and what concerns one person: the
// confirmation dialog must find a group member's appointments and replace an earlier answer, the
// responses dialog must give one row per person (numbers matched as the address book matches
// them) and a report a browser can read with its picture beside it, and the history report must
// be the fixed text in search order.
#include "apptuifixture.h"

#include "../../core/debianpython.h"
#include "ui/messaging/replysenderdlg.h"
#include "ui/scheduling/appthistorydlg.h"
#include "ui/scheduling/confirmapptdlg.h"
#include "ui/scheduling/responsedlg.h"
#include "ui/support/picture.h"
#include "ui/widgets/nschartctrl.h"
#include "ui/widgets/sortlistctrl.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

using vexa::test::ClickOn;
using vexa::test::Find;

namespace {

// The appointment day of the first three tests.
const QDate Day(2026, 6, 20);

class ApptRepliesTest : public vexa::test::ApptUiTest
{
protected:
    // Texts of one column, top row first, read with the model's display role.
    static QStringList Column(QAbstractItemModel *model, int column)
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }
};

TEST_F(ApptRepliesTest, AGroupMemberConfirmsAndASecondReplyReplacesTheFirst)
{
    const long ann = AddContact("Ann", "+6591234567");
    const long bob = AddContact("Bob", "+6598765432");
    // Ann belongs to Staff; Bob belongs to no group.
    const long staff = AddGroupOf("Staff", {ann});
    // Reaches Ann only through the Staff group, so the dialog must expand groups to find it.
    const int mine = AddAppt(0, Day, "09:00", "09:30", "A1", "Through the group", 0,
                             {CRecipient(CRecipient::Group, staff)});
    // Bob's appointment, the day before, must not be listed for Ann's number.
    AddAppt(0, Day.addDays(-1), "09:00", "09:30", "A2", "Bob's", 0,
            {CRecipient(CRecipient::Contact, bob)});
    CConfirmApptDlg confirm;
    // The number lacks Ann's +65 prefix yet still matches her stored one.
    confirm.SetMobileNumber("91234567");
    confirm.show();
    QAbstractItemModel *rows = confirm.List()->model();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(Column(rows, 0), QStringList({"20 June 2026"}));
    // Column 3 shows the book: book 0 appears as Default.
    EXPECT_EQ(Column(rows, 3), QStringList({"Default"}));
    EXPECT_EQ(Column(rows, 5), QStringList({"Through the group"}));
    vexa::test::SavePicture(confirm, "confirm-appointment.png");

    // Nothing is selected yet, so confirming is refused.
    ClickOn(confirm, "confirmButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select at least one valid appointment!");
    confirm.List()->selectRow(0);
    ClickOn(confirm, "confirmButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Appointment is now confirmed.");
    // A minute later, so the stored RcvDate tells the second reply from the first.
    m_clock.Set(Now.addSecs(60));
    ClickOn(confirm, "cancelButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Appointment is now cancelled.");
    CApptItem stored;
    ASSERT_TRUE(m_appts.GetAppointment(mine, stored));
    // One response, not two: the cancellation replaced the confirmation, kept Ann's contact ID
    // found from the number, and took the later time.
    ASSERT_EQ(stored.Responses.size(), 1u);
    EXPECT_EQ(stored.Responses.front().Response, CApptResponseItem::Cancel);
    EXPECT_EQ(stored.Responses.front().SenderID, ann);
    EXPECT_EQ(stored.Responses.front().RcvDate, Now.addSecs(60));
}

TEST_F(ApptRepliesTest, ARefusedReplyIsNotReportedAsStored)
{
    const long ann = AddContact("Ann", "+6591234567");
    AddAppt(0, Day, "09:00", "09:30", "A1", "Visit", 0, {CRecipient(CRecipient::Contact, ann)});
    CConfirmApptDlg confirm;
    confirm.SetMobileNumber("+6591234567");
    confirm.show();
    confirm.List()->selectRow(0);
    // Writes to the AppointmentResponse table are refused only now, after the list has been filled
    // and a row chosen.
    RefuseWrites("AppointmentResponse");
    ClickOn(confirm, "confirmButton");
    // Another message may appear; only the success text must not.
    EXPECT_FALSE(m_driver.MessageBoxTexts().contains("Appointment is now confirmed."));
}

TEST_F(ApptRepliesTest, ResponsesGiveOneRowPerPersonRecountAndReportToHtml)
{
    const long ann = AddContact("Ann", "+6591234567");
    // One phone in two forms; both contacts are in Family, yet Ann gets a single row.
    const long annAgain = AddContact("Ann at work", "91234567"); // the same phone, twice
    const long bob = AddContact("Bob", "+6598765432");
    const long family = AddGroupOf("Family", {ann, annAgain});
    const int id
        = AddAppt(0, Day, "09:00", "09:30", "Visit9", "Scaling", 0,
                  {CRecipient(CRecipient::Group, family), CRecipient(CRecipient::Contact, bob)});
    // A reply from a number no contact holds, stored directly against the appointment; 0 means
    // success.
    CApptResponseItem stranger;
    stranger.SenderNumber = "+6500000000";
    stranger.Response = CApptResponseItem::Confirm;
    stranger.RcvDate = Now;
    ASSERT_EQ(m_appts.StoreResponses(stranger, {id}), 0);

    CResponseDlg responses;
    responses.SetApptID(id);
    responses.show();
    QAbstractItemModel *rows = responses.List()->model();
    // Stored answers come first, then the silent recipients: Ann once for her two contacts, and
    // Bob.
    EXPECT_EQ(Column(rows, 1), QStringList({"+6500000000", "+6591234567", "+6598765432"}));
    // The stranger's number has no contact, so the dialog shows Incógnita as its name.
    EXPECT_EQ(Column(rows, 0), QStringList({"Incógnita", "Ann", "Bob"}));
    EXPECT_EQ(Column(rows, 3), QStringList({"Confirm", "No Response", "No Response"}));
    // The stranger's RcvDate, Now, in long form; silent rows have no date.
    EXPECT_EQ(Column(rows, 2).front(), "June 12, 2026 09:30:00");
    // One confirmation, two silent and no cancellation: the chart leaves out the zero slice.
    EXPECT_EQ(responses.Chart()->Values().size(), 2u) << "no slice for the zero count";

    // Bob confirms by hand: his row changes and the counts with it.
    std::unique_ptr<QMenu> menu = responses.CreateReplyMenu(rows->index(2, 0));
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction *item : menu->actions())
        items << item->text();
    // The empty text is a separator between replying and answering.
    EXPECT_EQ(items,
              QStringList({"Reply to Sender", "", "Confirm Appointment", "Cancel Appointment"}));
    // Action 2 confirms for Bob, storing a reply under his number.
    menu->actions().at(2)->trigger();
    // A stored answer is listed with the stored ones, before the recipients still silent.
    EXPECT_EQ(Column(rows, 0), QStringList({"Incógnita", "Bob", "Ann"}));
    EXPECT_EQ(Column(rows, 3), QStringList({"Confirm", "Confirm", "No Response"}));
    EXPECT_EQ(responses.Confirmed(), 2);
    EXPECT_EQ(responses.NotAnswered(), 1);
    // Row 1 is now Bob.
    menu = responses.CreateReplyMenu(rows->index(1, 0));
    menu->actions().at(3)->trigger(); // and cancels after all: replaced, not added
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(Column(rows, 3), QStringList({"Confirm", "Cancel", "No Response"}));
    // Counts follow the stored answers: stranger confirmed, Bob cancelled, Ann silent.
    EXPECT_EQ(responses.Cancelled(), 1);
    EXPECT_EQ(responses.Confirmed(), 1);
    // An invalid index gives no menu.
    EXPECT_FALSE(responses.CreateReplyMenu(QModelIndex()));
    QString replyTo;
    // Only the number offered to reply to is read; the dialog is then rejected.
    m_driver.OnNextDialog<CReplySenderDlg>([&replyTo](CReplySenderDlg &reply) {
        replyTo = reply.GetReplyNumber();
        reply.reject();
    });
    // Row 2 is now Ann, and the reply goes to the number her row shows, with its prefix, though
    // her second contact holds 91234567.
    responses.CreateReplyMenu(rows->index(2, 0))->actions().at(0)->trigger();
    EXPECT_EQ(replyTo, "+6591234567");
    vexa::test::SavePicture(responses, "appointment-responses.png");

    QTemporaryDir dir;
    // The report's picture takes the page's name with .jpg, in the same folder.
    const QString page = dir.filePath("Week1.html");
    m_driver.OnNextDialog<QFileDialog>(
        [&](QFileDialog &chooser) { vexa::test::SaveAs(chooser, page); });
    ClickOn(responses, "saveButton");
    EXPECT_TRUE(
        m_driver.MessageBoxTexts().contains("Appointment Response Report generated successfully!"));
    EXPECT_TRUE(QFileInfo(dir.filePath("Week1.jpg")).size() > 0) << "the picture beside the page";
    // The folder holds only the page and its picture, and no tempgraph.jpg is left in the working
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no picture left elsewhere";
    EXPECT_FALSE(QFile::exists("tempgraph.jpg"));
    QByteArray errors;
    // html5lib parses the page as a browser would; the script prints the image's src, then each
    // row of the second table with its cells joined by bars.
    const QByteArray out = vexa::test::RunDebianPython(R"(
import sys, html5lib
with open(sys.argv[1], 'rb') as f:
    doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
print(doc.find('.//img').get('src'))
for row in doc.findall('.//table')[1].findall('.//tr'):
    print('|'.join(''.join(c.itertext()).strip() for c in row.findall('td')))
)",
                                                       {page}, &errors);
    // The src is relative, so the page finds its picture beside it, and the rows keep the dialog's
    // order.
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
              QStringList({"Week1.jpg", "From|Mobile Number|Received|Reponse",
                           "Incógnita|+6500000000|June 12, 2026 09:30:00|Confirm",
                           "Bob|+6598765432|June 12, 2026 09:30:00|Cancel",
                           "Ann|+6591234567||No Response"}))
        << errors.toStdString();
}

TEST_F(ApptRepliesTest, TheHistoryReportIsTheFixedTextInSearchOrder)
{
    // Alpha is the recipient of Appt1 and Appt2; Beta of none, and Appt3 names Beta only in its
    // subject.
    const long alpha = AddContact("Alpha", "+6591234567");
    AddContact("Beta", "+6598765432");
    const std::vector<CRecipient> to{CRecipient(CRecipient::Contact, alpha)};
    // Added out of date order, so the report's order comes from the search, not from insertion.
    AddAppt(0, QDate(2025, 3, 14), "08:00", "08:30", "Appt2", "Filling", 0, to);
    AddAppt(0, QDate(2025, 3, 12), "09:30", "10:00", "Appt1", "Check-up", 0, to);
    AddAppt(0, QDate(2025, 3, 13), "09:30", "10:00", "Appt3", "For Beta", 0);
    // The fixed clock supplies the report's Generation Date.
    m_clock.Set(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));

    CApptHistoryDlg history;
    history.show();
    auto *names = Find<QComboBox>(history, "nameCombo");
    // Partial text matching no listed contact is refused.
    names->setEditText("Alph");
    ClickOn(history, "searchButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select a valid contact name!");
    names->setCurrentIndex(names->findText("Alpha"));
    // Searching the recipients finds Appt1 and Appt2 only.
    Find<QCheckBox>(history, "inRecipientsCheck")->setChecked(true);
    ClickOn(history, "searchButton");
    ASSERT_EQ(history.Result().size(), 2u);
    history.List()->OnColumnClick(4); // sorted by name, descending: the file keeps search order
    EXPECT_EQ(Column(history.List()->model(), 4), QStringList({"Appt2", "Appt1"}));
    vexa::test::SavePicture(history, "appointment-history.png");

    QTemporaryDir dir;
    const QString file = dir.filePath("history.txt");
    m_driver.OnNextDialog<QFileDialog>(
        [&](QFileDialog &chooser) { vexa::test::SaveAs(chooser, file); });
    ClickOn(history, "exportButton");
    EXPECT_TRUE(
        m_driver.MessageBoxTexts().contains("Appointment History Report generated successfully!"));
    bool bom = false;
    // The file is UTF-16 and starts with a byte-order mark.
    const QString text = ReadUtf16(file, bom);
    EXPECT_TRUE(bom);
    // A 50-star banner, dates as dd/MM/yyyy, fields split by tabs, then the summary under 29
    // stars.
    const QStringList expected{QString(50, '*'),
                               "* Vexa Appointment History",
                               "*",
                               "* Generation Date: 05/03/2025 14:07:09",
                               "* Contact Name : Alpha",
                               QString(50, '*'),
                               "",
                               "12/03/2025\t09:30\t10:00\tDefault\tAppt1\tCheck-up",
                               "14/03/2025\t08:00\t08:30\tDefault\tAppt2\tFilling",
                               "",
                               "",
                               "Appointment History Summary",
                               QString(29, '*'),
                               "Number of Appointment : 2"};
    // Every line, the last included, ends in CRLF.
    EXPECT_EQ(text, expected.join("\r\n") + "\r\n");

    // Only the subject: the contact's name in other letter case is not found.
    Find<QCheckBox>(history, "inRecipientsCheck")->setChecked(false);
    Find<QCheckBox>(history, "inSubjectCheck")->setChecked(true);
    AddAppt(0, QDate(2025, 3, 15), "09:00", "09:30", "Appt4", "see alpha", 0);
    AddAppt(0, QDate(2025, 3, 16), "09:00", "09:30", "Appt5", "see Alpha", 0);
    ClickOn(history, "searchButton");
    ASSERT_EQ(history.Result().size(), 1u);
    EXPECT_EQ(history.Result().front().ApptName, "Appt5");
}

} // namespace
