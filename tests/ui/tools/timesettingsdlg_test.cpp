// The tax settings reach every receipt and report, the time slots split the day's takings. Save
// must write exactly the keys it edits (other lines of General.ini stay as they are), put the
// new taxes to use at once, and refuse a rate no tax can have; Cancel must write nothing.
#include "accountsdeskfixture.h"
#include "ui/support/picture.h"
#include "ui/tools/timesettingsdlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// The starting file uses CRLF line ends, contains comment lines, holds keys the dialog does not
// edit (Title, StartXPos), and has a comment between the two tax percents with TaxName2 absent.
// Together these show whether Save edits keys in place, adds missing ones and leaves everything
// else byte for byte.
const QByteArray StartingIni = "; Vexa settings\r\n"
                               "[General]\r\n"
                               "Title=Clinic\r\n"
                               "[Accounts]\r\n"
                               "TaxStatus=0\r\n"
                               "NumOfTax=0\r\n"
                               "StartXPos=120\r\n"
                               "[AccountTax]\r\n"
                               "TaxName1=\r\n"
                               "TaxPercent1=0\r\n"
                               "; the second tax\r\n"
                               "TaxPercent2=0\r\n";

class TimeSettingsTest : public AccountsDeskTest
{
protected:
    // Each test starts from StartingIni; tests that need other settings write their own before
    // building the dialog.
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        WriteSettings(StartingIni);
    }

    // Fills every field of an open dialog.
    static void ChangeEverything(CTimeSettingsDlg &dialog)
    {
        // Index 1 is "Have Tax". The other fields make two taxes of 7% and 10%.
        dialog.findChild<QComboBox *>("taxStatusCombo")->setCurrentIndex(1);
        TypeInto(dialog, "numOfTaxEdit", "2");
        TypeInto(dialog, "taxName1Edit", "GST");
        TypeInto(dialog, "taxRate1Edit", "7");
        TypeInto(dialog, "taxName2Edit", "Service");
        TypeInto(dialog, "taxRate2Edit", "10");
        // The night slot runs from 19:00 to 02:00, past midnight, to check that such a slot is
        // stored as entered.
        const std::pair<const char *, QTime> times[]
            = {{"morningFromEdit", QTime(8, 0)},    {"morningToEdit", QTime(12, 0)},
               {"afternoonFromEdit", QTime(12, 1)}, {"afternoonToEdit", QTime(18, 0)},
               {"nightFromEdit", QTime(19, 0)},     {"nightToEdit", QTime(2, 0)}};
        for (const auto &[name, time] : times)
            dialog.findChild<QTimeEdit *>(name)->setTime(time);
    }

    // Reads the slots through a freshly initialised CAccountsManager rather than Tools(), so the
    // result shows what was stored, not what is held in memory. Each slot becomes "HH:mm-HH:mm".
    QStringList StoredSlots()
    {
        std::vector<CAccountTimingItem> slots;
        CAccountsManager restarted;
        EXPECT_EQ(restarted.Init(), 0);
        restarted.GetTimeSlots(slots);
        QStringList texts;
        for (const CAccountTimingItem &slot : slots)
            texts << slot.FromTime.toString("HH:mm") + "-" + slot.ToTime.toString("HH:mm");
        return texts;
    }
};

TEST_F(TimeSettingsTest, OpensOnTheCurrentSettings)
{
    // TaxStatus=2 selects the third list entry. TaxPercent2 is absent and shows "0", and with no
    // slots written the time fields show the defaults (night from 18:00, morning to 11:59).
    WriteSettings("[Accounts]\nTaxStatus=2\nNumOfTax=1\n[AccountTax]\nTaxName1=GST\n"
                  "TaxPercent1=7\n");
    CTimeSettingsDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    const auto *status = dialog.findChild<QComboBox *>("taxStatusCombo");
    ASSERT_EQ(status->count(), 3);
    EXPECT_EQ(status->itemText(0), "No Tax");
    EXPECT_EQ(status->itemText(1), "Have Tax");
    EXPECT_EQ(status->currentText(), "Have Tax (Absorbed)");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("numOfTaxEdit")->text(), "1");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("taxName1Edit")->text(), "GST");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("taxRate1Edit")->text(), "7");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("taxRate2Edit")->text(), "0");
    const auto *nightFrom = dialog.findChild<QTimeEdit *>("nightFromEdit");
    EXPECT_EQ(nightFrom->time(), QTime(18, 0));
    EXPECT_EQ(nightFrom->displayFormat(), "hh:mm AP");
    EXPECT_EQ(dialog.findChild<QTimeEdit *>("morningToEdit")->time(), QTime(11, 59));
    dialog.show();
    vexa::test::SavePicture(dialog, "accounts-settings.png");
}

TEST_F(TimeSettingsTest, SaveWritesTheEditedKeysAndUsesTheTaxesAtOnce)
{
    // Registered before exec(), which blocks; the hook fills the dialog and clicks Save while
    // exec() runs.
    m_driver.OnNextDialog<CTimeSettingsDlg>([](CTimeSettingsDlg &dialog) {
        ChangeEverything(dialog);
        ClickOn(dialog, "saveButton");
    });
    EXPECT_EQ(CTimeSettingsDlg().exec(), QDialog::Accepted);
    // Edited keys keep their place and line ends, including TaxPercent2 after the comment. The
    // missing TaxName2 is added at the end of [AccountTax], and Title and StartXPos are untouched.
    EXPECT_EQ(m_folder.ReadFile("General.ini"), "; Vexa settings\r\n"
                                                "[General]\r\n"
                                                "Title=Clinic\r\n"
                                                "[Accounts]\r\n"
                                                "TaxStatus=1\r\n"
                                                "NumOfTax=2\r\n"
                                                "StartXPos=120\r\n"
                                                "[AccountTax]\r\n"
                                                "TaxName1=GST\r\n"
                                                "TaxPercent1=7\r\n"
                                                "; the second tax\r\n"
                                                "TaxPercent2=10\r\n"
                                                "TaxName2=Service\r\n");
    // Both the resource handler and Tools() see the new taxes right after Save: 7 + 10 = 17.
    EXPECT_EQ(CResourceHandler::GetInstance()->GetTaxStatus(), 1);
    EXPECT_EQ(Tools().GetTotalTaxPercent(), 17) << "no restart needed";
    ASSERT_EQ(Tools().GetTaxes().size(), 2u);
    EXPECT_EQ(Tools().GetTaxes()[1].name, "Service");
    // The night runs past midnight and is stored as entered.
    EXPECT_EQ(StoredSlots(), QStringList({"08:00-12:00", "12:01-18:00", "19:00-02:00"}));
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
}

TEST_F(TimeSettingsTest, CancelWritesNothing)
{
    m_driver.OnNextDialog<CTimeSettingsDlg>([](CTimeSettingsDlg &dialog) {
        ChangeEverything(dialog);
        ClickOn(dialog, "cancelButton");
    });
    // After Cancel, the file must match StartingIni byte for byte, and neither the stored slots
    // nor the in-memory slots may change from the defaults.
    EXPECT_EQ(CTimeSettingsDlg().exec(), QDialog::Rejected);
    EXPECT_EQ(m_folder.ReadFile("General.ini"), StartingIni);
    EXPECT_EQ(CResourceHandler::GetInstance()->GetNumOfTax(), 0);
    EXPECT_EQ(StoredSlots(), QStringList({"00:00-11:59", "12:00-17:59", "18:00-23:59"}));
    // Checks the running manager as well, since StoredSlots only shows what a fresh manager reads.
    std::vector<CAccountTimingItem> slots;
    Tools().GetTimeSlots(slots);
    EXPECT_EQ(slots[2].FromTime.time(), QTime(18, 0));
}

// A rate once went into 8 bits: 300 became 44, and 200 and 100 summed to 44.
TEST_F(TimeSettingsTest, ARateOutsideNoughtToAHundredIsRefusedAndNothingWritten)
{
    CTimeSettingsDlg dialog;
    dialog.show();
    ChangeEverything(dialog);
    // Each rate is entered over the previous one. 300 and 101 are above 100 and -1 is below 0, so
    // all three are refused, and each refusal keeps the dialog open with its own warning box.
    for (const char *rate : {"300", "-1", "101"}) {
        TypeInto(dialog, "taxRate2Edit", rate);
        ClickOn(dialog, "saveButton");
        EXPECT_TRUE(dialog.isVisible()) << rate;
    }
    ASSERT_EQ(m_driver.MessageBoxes().size(), 3u);
    // The message names the field that failed, here the second tax rate.
    EXPECT_EQ(m_driver.MessageBoxes()[0].text,
              "Tax Rate 2 (%) must be a whole number from 0 to 100!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Invalid tax rate");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    // After three refusals nothing has been written to the file.
    EXPECT_EQ(m_folder.ReadFile("General.ini"), StartingIni);

    // Letters alone read as no rate, as they always have.
    TypeInto(dialog, "taxRate2Edit", "abc");
    // A rate of exactly 100 is accepted, and "abc" in the second rate reads as 0, so Save succeeds
    // with a total of 100 + 0.
    TypeInto(dialog, "taxRate1Edit", "100");
    ClickOn(dialog, "saveButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(CResourceHandler::GetInstance()->GetTaxPercent2(), 0);
    EXPECT_EQ(Tools().GetTotalTaxPercent(), 100);
}

// The combo box accepts typed text. Text that matches no entry keeps the status read from the file
// (2) instead of storing a new one.
TEST_F(TimeSettingsTest, AStatusTypedOverTheListKeepsTheOldOne)
{
    WriteSettings("[Accounts]\nTaxStatus=2\n");
    CTimeSettingsDlg dialog;
    dialog.show();
    dialog.findChild<QComboBox *>("taxStatusCombo")->setEditText("Some tax");
    ClickOn(dialog, "saveButton");
    EXPECT_EQ(CResourceHandler::GetInstance()->GetTaxStatus(), 2);
}

} // namespace
