// Templates are the texts every sender reuses: the content box must put a tag exactly at the
// caret (also far into a long text), offer only the tags templates may hold, and the page must
// store what the user wrote and never claim a store the database refused.
#include "schedulinguifixture.h"

#include "ui/addressbook/addrbkuifixture.h"
#include "ui/scheduling/templateedit.h"
#include "ui/scheduling/templateeditorpage.h"
#include "ui/support/picture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using vexa::test::ClickOn;
using vexa::test::Find;
using vexa::test::TextOf;
using vexa::test::TypeInto;

namespace {

// Holds one menu entry as the tests compare it: its shown text and the integer in its action's
// data. The defaulted equality lets a whole menu be checked against an expected list with a single
// EXPECT_EQ, order included.
struct MenuItem
{
    QString text;
    int command; // 0 for a separator or a pop-up
    bool operator==(const MenuItem &) const = default;
};

// Lists one level of the menu in order without entering pop-ups. A separator becomes "-" whatever
// its text. An action whose data holds no integer gives 0, because QVariant::toInt returns 0 then.
std::vector<MenuItem> Items(const QMenu &menu)
{
    std::vector<MenuItem> items;
    for (const QAction *action : menu.actions())
        items.push_back(
            {action->isSeparator() ? QStringLiteral("-") : action->text(), action->data().toInt()});
    return items;
}

// Returns the first pop-up whose action text matches the title exactly, or nullptr when none does.
// Choose turns a nullptr into a failed assertion.
QMenu *SubMenu(const QMenu &menu, const QString &title)
{
    for (const QAction *action : menu.actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Adds helpers that reach the page's controls by object name and read the scheduler's template
// store directly. A test can then compare what the page shows with what was really stored.
class TemplateEditorTest : public vexa::test::SchedulingUiTest
{
protected:
    // Each call builds and shows a new page at 820 by 420. Templates put in the store before the
    // call are expected in its list, as the alphabetical-order test shows.
    std::unique_ptr<CTemplateEditorPage> Page()
    {
        return vexa::test::Shown<CTemplateEditorPage>(820, 420);
    }
    static CTemplateEdit *Content(QWidget &page)
    {
        return Find<CTemplateEdit>(page, "contentEdit");
    }
    // Reads the character counter label, e.g. "[23 characters]".
    static QString Counter(QWidget &page) { return Find<QLabel>(page, "counterLabel")->text(); }
    // The text is set before the caret is placed, because the position must lie inside the new
    // text. For example, a caret of 3 in "abcdef" sits between "c" and "d".
    static void SetTextWithCaret(CTemplateEdit *edit, const QString &text, int caret)
    {
        edit->setPlainText(text);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(caret);
        edit->setTextCursor(cursor);
    }
    // Chooses "Pop-up/Item" of a freshly built menu.
    static void Choose(CTemplateEdit *edit, const QString &popup, const QString &item)
    {
        // Builds a fresh menu on each call so the items reflect the edit as it is now. The
        // unique_ptr deletes the menu when Choose returns.
        const std::unique_ptr<QMenu> menu = edit->CreateContextMenu();
        QMenu *owner = SubMenu(*menu, popup);
        // An ASSERT or FAIL inside a void helper only returns from the helper, so the calling test
        // goes on after a failure here.
        ASSERT_TRUE(owner) << popup.toStdString();
        for (QAction *action : owner->actions())
            if (action->text() == item) {
                // Triggering the action stands in for a mouse choice. The tests then read the
                // edit's text and caret to see where the tag went.
                action->trigger();
                return;
            }
        FAIL() << "no item " << item.toStdString();
    }
    // Walks the store's own cursor from the first template to the end, fetching name and text by
    // the current ID. Every call walks the store again, so a second call sees any change made in
    // between.
    std::vector<CTemplate> Stored()
    {
        std::vector<CTemplate> templates;
        CTemplateEditor *store = Scheduler().GetTemplateEditor();
        for (store->MoveFirstTemplate(); !store->IsEndOfTemplates(); store->MoveNextTemplate()) {
            CTemplate entry;
            store->GetTemplate(store->GetCurTemplateID(), entry.TemplateName, entry.TemplateText);
            entry.TemplateID = store->GetCurTemplateID();
            templates.push_back(entry);
        }
        return templates;
    }
    // Returns the list rows in display order. The tests expect this order to be alphabetical
    // regardless of case, e.g. "Alpha", "beta", "Delta", "gamma".
    static QStringList Listed(QWidget &page)
    {
        QStringList names;
        const auto *list = Find<QListWidget>(page, "templateList");
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
    static void Select(QWidget &page, const QString &name)
    {
        vexa::test::SelectEntry(page, "templateList", name);
    }
};

} // namespace

TEST_F(TemplateEditorTest, TheMenuOffersTheTemplateTagsAndFieldsWithTheirCommands)
{
    // Two rows the page must not offer: tag 10 (not a template tag) and an ID past the switches.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "INSERT INTO \"MsgTag\" (\"MsgTagID\", \"MsgTag\", \"MsgTagName\") VALUES (300, "
        "'{Far}', 'Far Tag')"));
    // Init runs after the insert, so the MsgTag table the store reads already holds row 300.
    ASSERT_EQ(Scheduler().GetTemplateEditor()->Init(), 0);
    auto page = Page();
    CTemplateEdit *edit = Content(*page);
    // Tag 300 is enabled on the edit itself. Even so, the expected lists below have no "Far Tag"
    // entry.
    edit->EnableMsgTag(300, 1);
    const std::unique_ptr<QMenu> menu = edit->CreateContextMenu();
    EXPECT_EQ(Items(*menu), (std::vector<MenuItem>{{"Undo", 10001},
                                                   {"-", 0},
                                                   {"Cut", 10002},
                                                   {"Copy", 10003},
                                                   {"Paste", 10004},
                                                   {"Delete", 10005},
                                                   {"-", 0},
                                                   {"Insert Message Tag", 0},
                                                   {"Insert Address Book Tag", 0}}))
        << "no template items";
    // The commands jump from 200009 to 200015, so the rows in that gap, tag 10 among them, must
    // not be offered.
    EXPECT_EQ(Items(*SubMenu(*menu, "Insert Message Tag")),
              (std::vector<MenuItem>{{"Recipient Name", 200001},
                                     {"Recipient Mobile", 200002},
                                     {"Sender Name", 200003},
                                     {"Sender Mobile", 200004},
                                     {"Schedule Date", 200005},
                                     {"Schedule Time", 200006},
                                     {"Appointment Date", 200007},
                                     {"Appointment Time", 200008},
                                     {"Appointment Name", 200009},
                                     {"Voucher Serial", 200015},
                                     {"Voucher Valid From", 200016},
                                     {"Voucher Valid Till", 200017}}));
    const std::vector<MenuItem> fields = Items(*SubMenu(*menu, "Insert Address Book Tag"));
    const CContactInfo &layout = *AddressBook().ContactInfo;
    // The count is asserted first so the loop cannot index past the end of fields. Each field i is
    // expected under its layout name with command 210000 + i.
    ASSERT_EQ(int(fields.size()), layout.FieldCount);
    for (int i = 0; i < layout.FieldCount; ++i)
        EXPECT_EQ(fields[size_t(i)], (MenuItem{layout.Fields[i].Name, 210000 + i}));

    // Left here for people to look at: the page with the menu and the tag pop-up.
    Content(*page)->setPlainText("Dear {Name}, your appointment is on {ApptDate}.");
    // The menu and its pop-up were never shown, so adjustSize gives each the size its items need
    // before grab renders it.
    QMenu *tags = SubMenu(*menu, "Insert Message Tag");
    menu->adjustSize();
    tags->adjustSize();
    vexa::test::SavePicture(vexa::test::SideBySide({page->grab().toImage(), menu->grab().toImage(),
                                                    tags->grab().toImage()}),
                            "template-editor-page.png");
}

TEST_F(TemplateEditorTest, ATagGoesInAtTheCaretAndTheCounterFollows)
{
    auto page = Page();
    CTemplateEdit *edit = Content(*page);
    // Worked numbers: "<<Mobile Number>>" is 17 characters. Inserted at caret 3 in "abcdef", it
    // gives 3 + 17 + 3 = 23 characters, with the caret at 3 + 17 = 20.
    EXPECT_EQ(Counter(*page), "[0 character]");
    SetTextWithCaret(edit, "abcdef", 3);
    Choose(edit, "Insert Address Book Tag", "Mobile Number");
    EXPECT_EQ(edit->toPlainText(), "abc<<Mobile Number>>def");
    EXPECT_EQ(edit->textCursor().position(), 20) << "right after \">>\"";
    EXPECT_FALSE(edit->textCursor().hasSelection());
    EXPECT_EQ(Counter(*page), "[23 characters]");

    // A selection is not replaced: the tag goes in at the caret.
    QTextCursor selection = edit->textCursor();
    // The anchor is at 0 and the caret at 2, so "{Name}" (6 characters) goes in at 2 and the
    // selected "ab" stays: 23 + 6 = 29.
    selection.setPosition(0);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
    Choose(edit, "Insert Message Tag", "Recipient Name");
    EXPECT_EQ(edit->toPlainText(), "ab{Name}c<<Mobile Number>>def");
    EXPECT_EQ(Counter(*page), "[29 characters]");

    edit->setPlainText("x");
    EXPECT_EQ(Counter(*page), "[1 characters]") << "plural for one character too";
}

TEST_F(TemplateEditorTest, FarIntoALongTextTheTagLandsAtTheCaret)
{
    auto page = Page();
    CTemplateEdit *edit = Content(*page);
    // The text is 66000 'a' and 4000 'b'. The failure message names 66000 - 65536 = 464, where the
    // tag would land if the caret position wrapped at 65536.
    const QString text = QString(66000, 'a') + QString(4000, 'b');
    SetTextWithCaret(edit, text, 66000);
    // FirstMsgTagCommand + 1 is the "Recipient Name" command. It inserts "{Name}", so the text
    // grows to 70006 characters and the caret moves to 66006.
    edit->OnCommand(CTemplateEdit::FirstMsgTagCommand + 1);
    EXPECT_EQ(edit->toPlainText(), QString(66000, 'a') + "{Name}" + QString(4000, 'b'))
        << "not at 66000 - 65536";
    EXPECT_EQ(edit->textCursor().position(), 66006);
    EXPECT_EQ(Counter(*page), "[70006 characters]");
}

TEST_F(TemplateEditorTest, TypingStopsAtTheLimitButTagsMayGoBeyondIt)
{
    auto page = Page();
    CTemplateEdit *edit = Content(*page);
    // Typing is capped at 1000 characters. With 998 present, only "bc" of "bcd" fits.
    SetTextWithCaret(edit, QString(998, 'a'), 998);
    QTest::keyClicks(edit, "bcd");
    EXPECT_EQ(edit->toPlainText(), QString(998, 'a') + "bc") << "cut at 1000 characters";
    QApplication::clipboard()->setText("pasted");
    // The caret is at the start, so of the 6-character paste only "past" fits: 996 + 4 = 1000.
    SetTextWithCaret(edit, QString(996, 'a'), 0);
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), "past" + QString(996, 'a'));
    // Backspace removes the "t" before the caret, leaving 999 characters, and "x" brings the count
    // back to 1000.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->toPlainText().size(), 1000) << "room made by a deletion can be typed into";

    // Field tag 1 adds 17 characters, the length of "<<Mobile Number>>", giving 1017. The store
    // keeps all of them, since validation only caps text at 65535.
    edit->OnCommand(CTemplateEdit::FirstFieldTagCommand + 1);
    EXPECT_EQ(edit->toPlainText().size(), 1017) << "a tag is not typing";
    TypeInto(*page, "nameEdit", "Long");
    ClickOn(*page, "addButton");
    // The driver keeps every message box text shown since the fixture began, so this is the first
    // and only one.
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"New message template added!"});
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].TemplateText.size(), 1017);
}

TEST_F(TemplateEditorTest, ValidationInOrder)
{
    // The cases fix the order of checks: an empty name is reported before empty content, then
    // length. A name of one space passes, so the name is not trimmed before the check. Text of
    // 65535 characters passes and 65536 fails.
    const struct
    {
        QString name, text, error; // error empty: accepted
    } cases[] = {
        {"", "", "Please enter a template name!"},
        {"Greeting", "", "Please enter template's message content!"},
        {" ", "Hello", ""},
        {"Long", QString(65535, 'x'), ""},
        {"Too long", QString(65536, 'x'), "Please limit the template text to 65535 characters!"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(CTemplateEditorPage::ValidateTemplate(c.name, c.text, error), c.error.isEmpty())
            << c.name.toStdString();
        EXPECT_EQ(error, c.error) << c.name.toStdString();
    }
}

TEST_F(TemplateEditorTest, AddSelectUpdateAndDeleteInAlphabeticalOrder)
{
    CTemplateEditor *store = Scheduler().GetTemplateEditor();
    // The names are added out of order and in mixed case, so the list's order must come from
    // sorting: "Alpha", "beta", "gamma".
    for (const char *name : {"gamma", "Alpha", "beta"})
        ASSERT_EQ(store->AddTemplate(name, QStringLiteral("Text of ") + name), 0);
    auto page = Page();
    EXPECT_EQ(Listed(*page), QStringList({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(vexa::test::EditButtonStates(*page), "A--C");

    TypeInto(*page, "nameEdit", "Delta");
    Content(*page)->setPlainText("Text of Delta");
    ClickOn(*page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"New message template added!"});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Message Template");
    EXPECT_EQ(Listed(*page), QStringList({"Alpha", "beta", "Delta", "gamma"}));
    // After a successful add, the name box and the counter are cleared, and "Delta" is sorted
    // between "beta" and "gamma".
    EXPECT_EQ(TextOf(*page, "nameEdit"), "");
    EXPECT_EQ(Counter(*page), "[0 characters]");

    Select(*page, "beta");
    EXPECT_EQ(TextOf(*page, "nameEdit"), "beta");
    EXPECT_EQ(TextOf(*page, "contentEdit"), "Text of beta");
    EXPECT_EQ(Counter(*page), "[12 characters]");
    EXPECT_EQ(vexa::test::EditButtonStates(*page), "-DUC");
    TypeInto(*page, "nameEdit", "Beta");
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Template information updated!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Update Template");
    EXPECT_EQ(Listed(*page), QStringList({"Alpha", "Beta", "Delta", "gamma"}));

    // Blanking the name of a selected template gives the same name error as on add, with its own
    // caption, while the selection and the button states stay.
    Select(*page, "Alpha");
    TypeInto(*page, "nameEdit", "");
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Please enter a template name!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in updating Template");
    EXPECT_EQ(vexa::test::EditButtonStates(*page), "-DUC") << "the form stays";

    // The answer is registered before the click, because the modal question opens inside the
    // click. The phrase matches the start of the question's text.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    // mid keeps only the last two texts: the question and the result.
    EXPECT_EQ(m_driver.MessageBoxTexts().mid(m_driver.MessageBoxTexts().size() - 2),
              QStringList({"Are you sure to delete this template?", "Template deleted!"}));
    EXPECT_EQ(Listed(*page), QStringList({"Beta", "Delta", "gamma"}));
    // Counting the stored templates confirms the delete reached the database, not only the list.
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(vexa::test::EditButtonStates(*page), "A--C");
}

TEST_F(TemplateEditorTest, ARefusedWriteShowsNoSuccessAndKeepsTheForm)
{
    ASSERT_EQ(Scheduler().GetTemplateEditor()->AddTemplate("Kept", "Kept text"), 0);
    // The triggers are made after "Kept" is stored. Reads still work, but every insert, update and
    // delete on the table aborts.
    RefuseWrites("Template");
    auto page = Page();
    TypeInto(*page, "nameEdit", "New one");
    Content(*page)->setPlainText("New text");
    ClickOn(*page, "addButton");
    // A refused add shows no box and leaves the typed name in place.
    EXPECT_TRUE(m_driver.MessageBoxTexts().isEmpty());
    EXPECT_EQ(TextOf(*page, "nameEdit"), "New one");
    EXPECT_EQ(Listed(*page), QStringList{"Kept"});

    Select(*page, "Kept");
    TypeInto(*page, "nameEdit", "Changed");
    ClickOn(*page, "updateButton");
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    // Only the delete's question is shown. The refused update and delete give no success box, and
    // the name box still holds "Changed".
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Are you sure to delete this template?"});
    EXPECT_EQ(TextOf(*page, "nameEdit"), "Changed");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].TemplateName, "Kept");
    // Each refused store gives one engine notice, in order: the add, the update, then the delete.
    EXPECT_EQ(notices.Texts(),
              QStringList({"The template could not be saved in the database.",
                           "The template could not be saved in the database.",
                           "The template could not be deleted from the database."}));
}
