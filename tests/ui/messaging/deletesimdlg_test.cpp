// Deleting SIM messages empties a modem's storage for good, so the command must reach exactly
// the modems chosen with exactly the mode chosen, and the user must learn what each modem
// answered: a refusal or a silent modem is never reported as a success.
#include "eim/eimanager.h"
#include "simulatedmodems.h"
#include "support/waituntil.h"
#include "ui/messaging/deletesimdlg.h"
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"

#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Runs against three simulated modems. In the cases below, the combo's "GSM Terminal 1" to "GSM
// Terminal 3" match modems 0 to 2, and entry 0 means all of them.
class DeleteSIMTest : public vexa::test::ModemsTest<3>
{
protected:
    // The deletions each modem received.
    QStringList Deletions(int modem) const
    {
        // Collects every AT+CMGD= line the modem has received since the fixture started. The list
        // grows across cases, so callers compare only the part after a count taken beforehand.
        QStringList lines;
        for (const QByteArray &line : m_modems[modem].CommandLines())
            if (line.startsWith("AT+CMGD="))
                lines << QString::fromLatin1(line);
        return lines;
    }
};

// Checks the state the window opens in: every terminal is chosen, the "delete all" mode is set,
// and the terminals are listed in order after the "All" entry.
TEST_F(DeleteSIMTest, OpensOnAllTerminalsAndAllMessages)
{
    CDeleteSIMDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Delete SIM card messages");
    const auto *terminals = dialog.findChild<QComboBox *>("terminalCombo");
    ASSERT_TRUE(terminals);
    QStringList items;
    for (int i = 0; i < terminals->count(); ++i)
        items << terminals->itemText(i);
    EXPECT_EQ(items, (QStringList{"All GSM Terminals", "GSM Terminal 1", "GSM Terminal 2",
                                  "GSM Terminal 3"}));
    EXPECT_EQ(terminals->currentIndex(), 0);
    EXPECT_TRUE(dialog.findChild<QRadioButton *>("deleteAllRadio")->isChecked());
    EXPECT_EQ(dialog.findChild<QRadioButton *>("deleteReadRadio")->text(),
              "Delete ALL READ messages");
    EXPECT_EQ(dialog.findChild<QRadioButton *>("deleteReadSentRadio")->text(),
              "Delete ALL READ and SENT messages");
    vexa::test::SavePicture(dialog, "deletesimdlg.png");
}

TEST_F(DeleteSIMTest, EachRadioReachesTheChosenModemsAndTheReportTellsWhatEachAnswered)
{
    // One row per user choice. Each row holds the radio and combo entry to set, what each modem
    // must receive, and the single message box expected.
    struct Case
    {
        const char *what;
        const char *radio;
        int terminal;                       // the list's entry: 0 all
        int refusingModem;                  // -1 none
        std::vector<QStringList> deletions; // per modem
        QString report;
        QString caption;
        QMessageBox::Icon icon;
    } cases[] = {
        {"every modem, all messages",
         "deleteAllRadio",
         0,
         -1,
         {{"AT+CMGD=1,4"}, {"AT+CMGD=1,4"}, {"AT+CMGD=1,4"}},
         "Message deleted from SIM card successfully!",
         "Delete Successful",
         QMessageBox::Information},
        {"the second modem, read messages",
         "deleteReadRadio",
         2,
         -1,
         {{}, {"AT+CMGD=1,1"}, {}},
         "Message deleted from SIM card successfully!",
         "Delete Successful",
         QMessageBox::Information},
        {"the third modem, read and sent",
         "deleteReadSentRadio",
         3,
         -1,
         {{}, {}, {"AT+CMGD=1,2"}},
         "Message deleted from SIM card successfully!",
         "Delete Successful",
         QMessageBox::Information},
        {"a modem refuses",
         "deleteAllRadio",
         0,
         1,
         {{"AT+CMGD=1,4"}, {"AT+CMGD=1,4"}, {"AT+CMGD=1,4"}},
         "GSM Terminal 1: messages deleted\n"
         "GSM Terminal 2: the modem refused to delete the messages\n"
         "GSM Terminal 3: messages deleted",
         "Delete SIM card messages",
         QMessageBox::Warning},
    };
    // Every modem's refusal is set on each pass, so a refusal from an earlier case never carries
    // over. In the last case only modem 1 refuses, and the report names it as "GSM Terminal 2".
    // All three modems still get the command, so a refusal never stops the others from being
    // asked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < m_modems.Count(); ++i)
            m_modems[i].SetRefuseDelete(i == c.refusingModem ? 321 : 0);
        // Counts the deletions each modem already holds before this case runs. After the first
        // case, modem 0 has one line, so in the second case before[0] is 1 and mid(1) leaves
        // nothing, which matches {}.
        std::vector<int> before;
        for (int i = 0; i < 3; ++i)
            before.push_back(int(Deletions(i).size()));

        // A fresh driver for each case, so MessageBoxes() holds only the box this case produced.
        vexa::test::ModalDriver driver;
        driver.OnNextDialog<CDeleteSIMDlg>([&c](CDeleteSIMDlg &dialog) {
            // The table pairs each radio with a delete mode: all messages gives ",4", read gives
            // ",1", and read and sent gives ",2". Each is sent with index 1.
            dialog.findChild<QComboBox *>("terminalCombo")->setCurrentIndex(c.terminal);
            dialog.findChild<QRadioButton *>(c.radio)->setChecked(true);
            vexa::test::ClickOn(dialog, "okButton");
        });
        CDeleteSIMDlg dialog;
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Deletions(i).mid(before[size_t(i)]), c.deletions[size_t(i)]) << "modem " << i;
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].text, c.report);
        EXPECT_EQ(driver.MessageBoxes()[0].caption, c.caption);
        EXPECT_EQ(driver.MessageBoxes()[0].icon, c.icon);
    }
}

// With no combo entry chosen, OK must show the error and leave the window open. The callback then
// has to close the window itself, or exec() would not return.
TEST_F(DeleteSIMTest, NoSelectionIsAnErrorAndTheWindowStays)
{
    vexa::test::ModalDriver driver;
    bool stayed = false;
    driver.OnNextDialog<CDeleteSIMDlg>([&stayed](CDeleteSIMDlg &dialog) {
        dialog.findChild<QComboBox *>("terminalCombo")->setCurrentIndex(-1);
        vexa::test::ClickOn(dialog, "okButton");
        stayed = dialog.isVisible();
        dialog.reject();
    });
    CDeleteSIMDlg dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Please select a valid GSM Terminal!");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Deletions(i).isEmpty());
}

// As the expectations show, a second value of 0 reads "messages deleted", 3 reads "no answer from
// the modem" and -1 reads "not asked". When every entry is 0, one success sentence replaces the
// per-terminal lines, and an empty list gets its own sentence.
TEST(DeleteSIMReport, NamesEachModemsAnswerUnlessEveryOneDeleted)
{
    EXPECT_EQ(CDeleteSIMDlg::Report({}), "No GSM terminal is in use: no message was deleted.");
    EXPECT_EQ(CDeleteSIMDlg::Report({{1, 0}, {2, 0}}),
              "Message deleted from SIM card successfully!");
    EXPECT_EQ(CDeleteSIMDlg::Report({{1, 0}, {2, 3}, {3, -1}}),
              "GSM Terminal 1: messages deleted\nGSM Terminal 2: no answer from the modem\n"
              "GSM Terminal 3: not asked");
}

} // namespace
