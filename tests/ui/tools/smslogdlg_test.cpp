// The SMS log shows the call centre which callers were surveyed. Its dates must sort as dates (a
// text sort puts April before March), its export must hold exactly the log's records in their
// order with every character kept, and an empty log still exports its header.
#include "core/spreadsheet.h"
#include "surveydeskfixture.h"
#include "ui/support/picture.h"
#include "ui/tools/smslogdlg.h"
#include "ui/tools/surveyconfigdlg.h"
#include "ui/widgets/sortlistctrl.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using vexa::test::ClickOn;
using vexa::test::SaveAs;
using vexa::test::TypeInto;

namespace {

// Fixture whose helpers each cover one step of a test: write log records through the engine, open
// the dialog on a survey, read a list column as displayed, and read back an exported workbook.
class SMSLogDlgTest : public SurveyDeskTest
{
protected:
    // Writes one record for the survey through the engine. The item's sent date is never filled
    // in: the fixture clock is set to `sent` just before the write, and the list's sent column
    // later shows that time, so the sent date comes from the clock.
    void Log(const QString &ucid, const QDateTime &received, const QDateTime &sent,
             qint32 surveyID = 1, const QString &agent = "101")
    {
        CSurveyLog item;
        item.CCSurveyID = surveyID;
        item.UCID = ucid;
        // The mobile number is built from the UCID's last four characters, so "U0001" gives
        // "6591000001" and "U'001" gives "659100'001", which is what the export test expects.
        item.MobileNum = "659100" + ucid.right(4);
        item.RecDate = received;
        item.AgentID = agent;
        item.Split = "2";
        // Must come before the write; moving it after would stamp the record with the previous
        // test time.
        m_clock.Set(sent);
        ASSERT_EQ(Engine().WriteSurveyLog({item}), 0);
    }
    // The default survey ID 1 matches Log's default, so records logged without an ID appear in a
    // dialog opened without one. The caller owns the returned dialog.
    std::unique_ptr<CSMSLogDlg> Open(qint32 surveyID = 1)
    {
        auto dialog = std::make_unique<CSMSLogDlg>();
        dialog->SetSurveyID(surveyID);
        dialog->show();
        return dialog;
    }
    // Reads through the list's model row by row, so the texts come out in the current display
    // order and reflect any sort applied by a column click.
    static QStringList Column(const CSMSLogDlg &dialog, int column)
    {
        QStringList texts;
        const QAbstractItemModel *model = dialog.List()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }
    // Opens "Sheet1" of the file. Rows are numbered from 1 up to GetTotalRows inclusive. A failed
    // load is recorded as a non-fatal failure carrying the sheet's error text, and the loop then
    // reads whatever row count the sheet reports.
    QList<QStringList> Sheet(const QString &path)
    {
        CSpreadSheet sheet(path, "Sheet1", false);
        QList<QStringList> rows;
        EXPECT_TRUE(sheet.Load()) << sheet.GetLastError().toStdString();
        for (int row = 1; row <= sheet.GetTotalRows(); ++row) {
            QStringList values;
            sheet.ReadRow(values, row);
            rows << values;
        }
        return rows;
    }
};

// Every time uses year 2026, minute 5 and second 7, so a formatted value such as "March 05, 2026
// 09:05:07" can be matched exactly. Received times use hour 9 and sent times pass hour 10.
QDateTime At(int month, int day, int hour = 9)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 5, 7));
}

TEST_F(SMSLogDlgTest, ListsTheSurveysLogInTableOrder)
{
    Log("U0001", At(3, 5), At(3, 5, 10));
    Log("U0002", At(4, 30), At(4, 30, 10));
    // This record belongs to survey 2, so it must not show in a dialog opened on survey 1.
    Log("U0003", At(3, 20), At(3, 20, 10), 2);
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "SMS Log Display");
    CSortListCtrl *list = dialog->List();
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        headers << list->model()->headerData(column, Qt::Horizontal).toString();
        widths << list->columnWidth(column);
    }
    EXPECT_EQ(headers, QStringList({"UCID", "Mobile Number", "Call received date/time",
                                    "SMS sent date/time", "AgentID", "Split"}));
    EXPECT_EQ(widths, QList<int>({80, 110, 140, 140, 100, 100}));
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(250, 254, 175));
    // Only the two survey-1 records appear, in the order they were logged; U0003 is filtered out.
    EXPECT_EQ(Column(*dialog, 0), QStringList({"U0001", "U0002"}));
    EXPECT_EQ(Column(*dialog, 1), QStringList({"6591000001", "6591000002"}));
    // Dates show the full month name, a two-digit day, the year and 24-hour time with seconds.
    EXPECT_EQ(Column(*dialog, 2),
              QStringList({"March 05, 2026 09:05:07", "April 30, 2026 09:05:07"}));
    EXPECT_EQ(Column(*dialog, 3),
              QStringList({"March 05, 2026 10:05:07", "April 30, 2026 10:05:07"}));
    EXPECT_EQ(Column(*dialog, 4), QStringList({"101", "101"}));
    EXPECT_EQ(Column(*dialog, 5), QStringList({"2", "2"}));
    vexa::test::SavePicture(*dialog, "sms-log-display.png");
}

// As text, "April 30…" < "December 01…" < "March 05…", so a text sort would order the rows April,
// December, March. By date the order is March, April, December, and that is what this test checks.
TEST_F(SMSLogDlgTest, TheDateColumnsSortAsDates)
{
    Log("U0001", At(4, 30), At(4, 30, 10));
    Log("U0002", At(3, 5), At(3, 5, 10));
    Log("U0003", At(12, 1), At(12, 1, 10));
    auto dialog = Open();
    // The first click on a column sorts it descending: December (U0003), then April (U0001), then
    // March (U0002).
    dialog->List()->OnColumnClick(2); // descending
    EXPECT_EQ(Column(*dialog, 0), QStringList({"U0003", "U0001", "U0002"}));
    dialog->List()->OnColumnClick(2); // ascending, by date: March, April, December
    EXPECT_EQ(Column(*dialog, 0), QStringList({"U0002", "U0001", "U0003"}));
    // The first click on a new column also starts descending, so the UCIDs come out in reverse
    // text order.
    dialog->List()->OnColumnClick(0); // the text columns sort as text
    EXPECT_EQ(Column(*dialog, 0), QStringList({"U0003", "U0002", "U0001"}));
}

TEST_F(SMSLogDlgTest, TheExportHoldsTheRecordsInTheirOrderWithEveryCharacter)
{
    // Apostrophes in the UCID, the mobile number built from it and the agent ID must reach the
    // workbook unchanged.
    Log("U'001", At(4, 30), At(4, 30, 10), 1, "O'Brien");
    Log("U0002", At(3, 5), At(3, 5, 10));
    auto dialog = Open();
    dialog->List()->OnColumnClick(2); // the list's order is not the export's
    const QString path = m_folder.File("log.xlsx");
    // The hook is registered before the click because the click opens the file dialog modally and
    // does not return until the hook has answered it.
    m_driver.OnNextDialog<QFileDialog>([&](QFileDialog &chooser) {
        EXPECT_EQ(chooser.nameFilters(), QStringList({"Excel Files (*.xlsx)", "All Files (*)"}));
        EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptSave);
        SaveAs(chooser, path);
    });
    ClickOn(*dialog, "exportButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "SMS Log exported successfully!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Export SMS Log");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Information);
    // The exported header differs from the list's headers: the date columns drop the "/time"
    // suffix.
    const QList<QStringList> rows = Sheet(path);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringList({"UCID", "Mobile Number", "Call received date", "SMS sent date",
                                    "AgentID", "Split"}));
    // Rows follow the order in which the records were logged, and every column of the first record
    // is checked character for character.
    EXPECT_EQ(rows[1], QStringList({"U'001", "659100'001", "April 30, 2026 09:05:07",
                                    "April 30, 2026 10:05:07", "O'Brien", "2"}));
    EXPECT_EQ(rows[2].value(0), "U0002");
}

// Survey 7 has no records, so the export must still write a workbook holding only the header row.
TEST_F(SMSLogDlgTest, AnEmptyLogExportsItsHeader)
{
    auto dialog = Open(7);
    // The path is given without an extension; the file is read back with ".xlsx" added, so the
    // export appends it.
    const QString path = m_folder.File("empty");
    m_driver.OnNextDialog<QFileDialog>([&](QFileDialog &chooser) { SaveAs(chooser, path); });
    ClickOn(*dialog, "exportButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"SMS Log exported successfully!"});
    const QList<QStringList> rows = Sheet(path + ".xlsx");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0), "UCID");

    // A rejected file dialog must add no message box, so the count stays at the one from the first
    // export.
    m_driver.OnNextDialog<QFileDialog>([](QFileDialog &chooser) { chooser.reject(); });
    ClickOn(*dialog, "exportButton");
    EXPECT_EQ(m_driver.MessageBoxes().size(), 1u) << "Cancel exports nothing and says nothing";
}

// The engine is set to 12, 31 and no duplicate check before the dialog is constructed, so the
// dialog opens on those values.
class SurveyConfigDlgTest : public SurveyDeskTest
{
protected:
    void SetUp() override
    {
        SurveyDeskTest::SetUp();
        Engine().SetSampleSize(12);
        Engine().SetDupLimit(31);
        Engine().SetCheckDup(false);
        m_dialog = std::make_unique<CSurveyConfigDlg>();
        m_dialog->show();
    }
    // Types both fields and clicks Save. A refused value adds one warning box and leaves the
    // dialog open, so several calls can follow one another.
    void Save(const QString &sample, const QString &days)
    {
        TypeInto(*m_dialog, "sampleSizeEdit", sample);
        TypeInto(*m_dialog, "dupLimitEdit", days);
        ClickOn(*m_dialog, "saveButton");
    }
    std::unique_ptr<CSurveyConfigDlg> m_dialog;
};

TEST_F(SurveyConfigDlgTest, ShowsTheEnginesSettings)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Call Centre Survey Configuration");
    EXPECT_EQ(m_dialog->findChild<QLineEdit *>("sampleSizeEdit")->text(), "12");
    EXPECT_EQ(m_dialog->findChild<QLineEdit *>("dupLimitEdit")->text(), "31");
    EXPECT_FALSE(m_dialog->findChild<QCheckBox *>("checkDupCheck")->isChecked());
    EXPECT_EQ(m_dialog->findChild<QCheckBox *>("checkDupCheck")->text(),
              "Check for duplication before sending sms");
    vexa::test::SavePicture(*m_dialog, "call-centre-survey-configuration.png");
}

// The sample size is checked before the day limit. "0","0" reports the sample size; "5","0"
// reports the day limit; "none" reads as 0 and again reports the sample size. The engine keeps 12
// and 31 throughout.
TEST_F(SurveyConfigDlgTest, ZeroValuesAreRefusedInOrder)
{
    Save("0", "0");
    Save("5", "0");
    Save("none", "30");
    const std::vector<vexa::test::SeenMessageBox> &seen = m_driver.MessageBoxes();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "Default sample size must be a positive number!");
    EXPECT_EQ(seen[1].text, "Duplication day-limit must be a positive number!");
    EXPECT_EQ(seen[2].text, "Default sample size must be a positive number!") << "no number: 0";
    for (const auto &box : seen) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(m_dialog->isVisible()) << "the dialog stays open";
    EXPECT_EQ(Engine().GetSampleSize(), 12);
    EXPECT_EQ(Engine().GetDupLimit(), 31);
}

// A negative sample size passes the check and is stored unchanged. Save accepts and closes the
// dialog, and the ticked box is written to CCSurvey.ini as CheckDup=1.
TEST_F(SurveyConfigDlgTest, SaveStoresAllThreeAndCancelNothing)
{
    m_dialog->findChild<QCheckBox *>("checkDupCheck")->setChecked(true);
    Save("-4", "10");
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Engine().GetSampleSize(), -4) << "stored as typed";
    EXPECT_EQ(Engine().GetDupLimit(), 10);
    EXPECT_TRUE(Engine().GetCheckDup());
    EXPECT_EQ(m_folder.ReadFile("CCSurvey.ini").contains("CheckDup=1"), true);

    // A second dialog closed with Cancel must not store its typed 99, so the engine still holds
    // -4.
    CSurveyConfigDlg again;
    again.show();
    TypeInto(again, "sampleSizeEdit", "99");
    ClickOn(again, "cancelButton");
    EXPECT_EQ(Engine().GetSampleSize(), -4);
}

} // namespace
