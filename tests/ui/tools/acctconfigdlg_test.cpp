// The parameters dialog edits the lists every record refers to. Its buttons must offer only what
// applies to the state (nothing to delete or rename until an entry is chosen), every change must
// reach the engine at once, a failed change must not be reported as done, and nothing is deleted
// before the user has seen how many records use it.
#include "accountsdeskfixture.h"
#include "ui/support/picture.h"
#include "ui/tools/acctconfigdlg.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using vexa::test::ClickOn;

namespace {

// Builds on the desk fixture, which supplies Tools(), the message-box driver, the engine notices
// and BreakTable. SetUp fills descriptions and payment types before the dialog is created, so its
// lists start with them, while account types stay empty.
class AcctConfigTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        // Each add returns 0 when the engine accepts it.
        for (const char *text : {"Scaling", "Consultation", "X-ray"})
            ASSERT_EQ(Tools().AddAccountsDesc(text), 0);
        for (const char *text : {"Cash", "NETS"})
            ASSERT_EQ(Tools().AddPaymentType(text), 0);
        m_dialog = std::make_unique<CAcctConfigDlg>();
        m_dialog->show();
    }

    // Which of Add, Delete, Update and Clear can be pressed, e.g. "A--C".
    QString Buttons() const
    {
        QString state;
        for (const auto &[name, letter] :
             {std::pair{"addButton", 'A'}, std::pair{"deleteButton", 'D'},
              std::pair{"updateButton", 'U'}, std::pair{"clearButton", 'C'}})
            state += m_dialog->findChild<QPushButton *>(name)->isEnabled() ? QChar(letter)
                                                                           : QChar('-');
        return state;
    }
    QStringList Listed() const
    {
        QStringList texts;
        auto *list = m_dialog->findChild<QListWidget *>("itemList");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    void Select(const QString &text)
    {
        auto *list = m_dialog->findChild<QListWidget *>("itemList");
        // Matching is exact, so names made of blanks or holding a line break can be chosen as
        // typed.
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->setCurrentItem(found.front());
    }
    QPlainTextEdit *Name() const { return m_dialog->findChild<QPlainTextEdit *>("itemNameEdit"); }

    std::unique_ptr<CAcctConfigDlg> m_dialog;
};

// Descriptions are the list shown first, sorted by name. Choosing an entry copies its name into
// the editor and swaps Add for Delete and Update. Clear and switching lists both drop the
// selection and empty the editor.
TEST_F(AcctConfigTest, ButtonStatesFollowTheSelection)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Accounts Parameter Configuration");
    EXPECT_EQ(m_dialog->CurrentParameterType(), CAcctConfigDlg::Descriptions);
    EXPECT_EQ(Listed(), QStringList({"Consultation", "Scaling", "X-ray"})) << "alphabetical";
    EXPECT_EQ(Buttons(), "A--C");
    Select("Scaling");
    EXPECT_EQ(Name()->toPlainText(), "Scaling");
    EXPECT_EQ(Buttons(), "-DUC");
    vexa::test::SavePicture(*m_dialog, "accounts-parameters.png");
    ClickOn(*m_dialog, "clearButton");
    EXPECT_EQ(Buttons(), "A--C");
    EXPECT_TRUE(Name()->toPlainText().isEmpty());

    Select("X-ray");
    ClickOn(*m_dialog, "paymentTypeRadio");
    EXPECT_EQ(m_dialog->CurrentParameterType(), CAcctConfigDlg::PaymentTypes);
    EXPECT_EQ(Listed(), QStringList({"Cash", "NETS"}));
    EXPECT_EQ(Buttons(), "A--C");
    EXPECT_TRUE(Name()->toPlainText().isEmpty());
    ClickOn(*m_dialog, "accountTypeRadio");
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(AcctConfigTest, AddUpdateAndDeleteReachTheEngine)
{
    // Every delete confirmation in this test is answered Yes.
    m_driver.AnswerMessageBox("Delete it?", QMessageBox::Yes);
    ClickOn(*m_dialog, "accountTypeRadio");
    Name()->setPlainText("Whitening");
    ClickOn(*m_dialog, "addButton");
    Name()->setPlainText("Whitening");
    ClickOn(*m_dialog, "addButton");
    Name()->setPlainText("  ");
    ClickOn(*m_dialog, "addButton");
    // The dialog accepts a repeated name and a name of blanks, and the engine numbers the three
    // new account types 1, 2 and 3.
    EXPECT_EQ(Tools().GetAccountTypes(),
              (std::map<qint32, QString>{{1, "Whitening"}, {2, "Whitening"}, {3, "  "}}));
    EXPECT_EQ(Buttons(), "A--C");

    Select("  ");
    Name()->setPlainText("Two\nlines");
    ClickOn(*m_dialog, "updateButton");
    EXPECT_EQ(Tools().GetAccountTypes().at(3), "Two\nlines");
    // A successful update, like a delete, ends with nothing chosen.
    EXPECT_EQ(Buttons(), "A--C");

    Select("Two\nlines");
    ClickOn(*m_dialog, "deleteButton");
    EXPECT_EQ(Tools().GetAccountTypes().count(3), 0u);
    EXPECT_EQ(Listed(), QStringList({"Whitening", "Whitening"}));
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Parameter added successfully!", "Parameter added successfully!",
                           "Parameter added successfully!", "Parameter updated successfully!",
                           "No account record uses \"Two\nlines\". Delete it?",
                           "Parameter deleted successfully!"}));
    // Skips the confirmation answered Yes; every other box must be a success notice.
    for (const auto &box : m_driver.MessageBoxes()) {
        if (box.answer == QMessageBox::Yes)
            continue;
        EXPECT_EQ(box.caption, "Success");
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
}

TEST_F(AcctConfigTest, AnEmptyNameIsRefused)
{
    // Add with an empty editor, then Update after clearing the chosen name: both are refused with
    // the same warning and nothing reaches the engine.
    ClickOn(*m_dialog, "addButton");
    Select("Scaling");
    Name()->clear();
    ClickOn(*m_dialog, "updateButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_EQ(box.text, "Please enter a valid parameter name!");
        EXPECT_EQ(box.caption, "Empty parameter");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_EQ(Tools().GetAccountsDescs().size(), 3u);
    EXPECT_EQ(Buttons(), "-DUC") << "the selection stays";
}

TEST_F(AcctConfigTest, DeletingAsksFirstAndSaysHowManyRecordsUseTheEntry)
{
    // No is the answer here, so the confirmation is shown but nothing is deleted.
    m_driver.AnswerMessageBox("Delete it?", QMessageBox::No);
    // Two records are paid by Cash and one by the second payment type, all with a Scaling item, so
    // deleting Cash counts 2 records and deleting Scaling counts 3.
    for (const qint32 payment : {1, 1, 2}) {
        CAccountsItem record;
        record.PaymentType = payment;
        record.DateTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        record.items = {{0, "Scaling", 1, 10.0}};
        ASSERT_EQ(Tools().AddAccount(record), 0);
    }
    ClickOn(*m_dialog, "paymentTypeRadio");
    Select("Cash");
    ClickOn(*m_dialog, "deleteButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Delete Parameter");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Question);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text,
              "\"Cash\" is used by 2 account record(s). Delete it?");
    EXPECT_EQ(Listed(), QStringList({"Cash", "NETS"})) << "No deletes nothing";
    EXPECT_EQ(Tools().GetPaymentTypes().size(), 2u);
    EXPECT_EQ(Buttons(), "-DUC") << "the selection stays";

    ClickOn(*m_dialog, "descriptionRadio");
    Select("Scaling");
    ClickOn(*m_dialog, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(),
              "\"Scaling\" is used by 3 account record(s). Delete it?");
    EXPECT_EQ(Tools().GetAccountsDescs().size(), 3u);
}

TEST_F(AcctConfigTest, AFailedChangeIsNotReportedAsDone)
{
    m_driver.AnswerMessageBox("Delete it?", QMessageBox::Yes);
    // BreakTable makes the engine fail on the descriptions table, so both the add and the
    // confirmed delete fail. Only the confirmation box appears and the engine posts two notices.
    // The list is unchanged, and the selection is dropped just as after a success.
    BreakTable("AccountsDesc");
    Name()->setPlainText("Filling");
    ClickOn(*m_dialog, "addButton");
    Select("Scaling");
    ClickOn(*m_dialog, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList{"No account record uses \"Scaling\". Delete it?"})
        << "no success";
    EXPECT_EQ(m_notices.Texts().size(), 2) << "the engine said why";
    EXPECT_EQ(Listed(), QStringList({"Consultation", "Scaling", "X-ray"}));
    EXPECT_EQ(Buttons(), "A--C");
}

} // namespace
