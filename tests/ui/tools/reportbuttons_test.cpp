// The desk's four report buttons: the user picks a file, the report is written off the window's
// thread, and the user is told the truth: success only for a written file, the writer's own
// error otherwise, nothing at all when no file was chosen.
#include "accountsdeskfixture.h"
#include "ui/tools/accountsdlg.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using vexa::test::ClickOn;

namespace {

class ReportButtonsTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        AddTypesAndPayments();
        Tools().SetDefaultAccountTypes({1, 2, 3});
        StartBooks({});
        CAccountsItem record;
        record.ApptBookID = 0;
        record.ReferenceNum = "INV00000042";
        record.CustomerName = "Tan Ah Kow";
        record.DateTime = QDateTime(QDate(2026, 3, 12), QTime(9, 15));
        record.PaymentType = 1;
        record.items = {{0, "Consult", 1, 100.0}};
        ASSERT_EQ(Tools().AddAccount(record), 0);
    }
    // Answers the next file dialog with the path, as typed by the user.
    void SaveAs(const QString &path)
    {
        m_driver.OnNextDialog<QFileDialog>([path](QFileDialog &chooser) {
            EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptSave);
            m_filters = chooser.nameFilters();
            chooser.findChild<QLineEdit *>("fileNameEdit")->setText(path);
            static_cast<QDialog &>(chooser).accept();
        });
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    static inline QStringList m_filters;
};

TEST_F(ReportButtonsTest, EachButtonWritesItsReport)
{
    CAccountsDlg desk;
    desk.show();
    const struct
    {
        const char *button, *typed, *written, *filter;
    } cases[] = {
        {"accountsSheetHtmlButton", "sheet", "sheet.html", "HTML Files (*.html)"},
        {"accountsSheetExcelButton", "sheet", "sheet.xlsx", "Excel Files (*.xlsx)"},
        {"cashBookHtmlButton", "cash.html", "cash.html", "HTML Files (*.html)"},
        {"cashBookExcelButton", "cash", "cash.xlsx", "Excel Files (*.xlsx)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        const size_t shown = m_driver.MessageBoxes().size();
        SaveAs(m_dir.filePath(c.typed));
        ClickOn(desk, c.button);
        EXPECT_EQ(m_filters.value(0), c.filter);
        ASSERT_EQ(m_driver.MessageBoxes().size(), shown + 1);
        const vexa::test::SeenMessageBox &box = m_driver.MessageBoxes().back();
        EXPECT_EQ(box.text, "Accounts Report generated successfully!");
        EXPECT_EQ(box.caption, "Accounts Report Generation");
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_FALSE(Read(m_dir.filePath(c.written)).isEmpty());
    }
    // The HTML reports are UTF-16 with the record's reference number in them.
    EXPECT_TRUE(Read(m_dir.filePath("sheet.html")).contains(QByteArray("I\0N\0V\0", 6)));
}

// The workbook reports once said "generated successfully" whatever the writer did.
TEST_F(ReportButtonsTest, AWorkbookThatCannotBeWrittenShowsTheWritersError)
{
    CAccountsDlg desk;
    desk.show();
    SaveAs(m_dir.filePath("missing-folder/cash.xlsx"));
    ClickOn(desk, "cashBookExcelButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_NE(m_driver.MessageBoxes()[0].text, "Accounts Report generated successfully!");
    EXPECT_FALSE(m_driver.MessageBoxes()[0].text.isEmpty());
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("missing-folder/cash.xlsx")));

    // An HTML file that cannot be made says nothing and writes nothing.
    SaveAs(m_dir.filePath("missing-folder/sheet.html"));
    ClickOn(desk, "accountsSheetHtmlButton");
    EXPECT_EQ(m_driver.MessageBoxes().size(), 1u);
}

TEST_F(ReportButtonsTest, ClosingTheFileDialogWritesNothing)
{
    CAccountsDlg desk;
    desk.show();
    m_driver.OnNextDialog<QFileDialog>([](QFileDialog &chooser) { chooser.reject(); });
    ClickOn(desk, "accountsSheetExcelButton");
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

} // namespace
