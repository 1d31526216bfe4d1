// Every outgoing message is written in this box. Its menu must offer exactly the templates, the
// message tags this sender fills in and the contact fields of the layout; each item must insert
// its own text at the caret without replacing anything, and the right label must count.
#include "ui/support/enginesfixture.h"
#include "ui/support/picture.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/extedit.h"

#include "addressbook/addressbookmanager.h"
#include "addressbook/contactinfo.h"
#include "scheduling/scheduler.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The texts of a menu's items, separators as "-".
QStringList Items(const QMenu &menu)
{
    // Separators read as "-", so a list compares the menu's whole layout, gaps included.
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Returns the first item with a pop-up whose text matches title, else null; most callers
// dereference the result unchecked.
QMenu *SubMenu(const QMenu &menu, const QString &title)
{
    for (const QAction *action : menu.actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// A window like the appointment dialog: two counter labels, the box inside a group frame.
class ExtEditTest : public vexa::test::EnginesTest
{
protected:
    // Both templates are added in order, Greeting then Closing, and each add must return 0.
    ExtEditTest()
    {
        CTemplateEditor *templates = Scheduler().GetTemplateEditor();
        EXPECT_EQ(templates->AddTemplate("Greeting", "Dear customer, "), 0);
        EXPECT_EQ(templates->AddTemplate("Closing", "Thank you."), 0);
        auto *layout = new QVBoxLayout(&m_window);
        auto *frame = new QGroupBox("Reminder");
        m_edit = new CExtEdit;
        (new QVBoxLayout(frame))->addWidget(m_edit);
        layout->addWidget(frame);
        // The labels are made in the member initialisers before this body runs; once they join the
        // layout, m_window owns them and the box, so no member deletes them itself.
        for (QLabel *label : {m_label1107, m_label1108}) {
            label->setText("-");
            layout->addWidget(label);
        }
        // Two numbered labels: the box counts into 1108 only, and 1107 staying "-" shows that no
        // other label is written.
        vexa::ui::SetControlID(m_label1107, 1107);
        vexa::ui::SetControlID(m_label1108, 1108);
        m_edit->SetCounterID(1108);
        m_window.resize(360, 220);
        m_window.show();
    }
    // Triggers the item at "Pop-up/Item" (or a top-level "Item") of a freshly built menu.
    void Choose(const QString &path)
    {
        // A new menu is built for every choice, so it reflects the box's text and caret as they
        // are at that moment, and is deleted on return.
        const std::unique_ptr<QMenu> menu = m_edit->CreateContextMenu();
        Choose(*menu, path);
    }
    void Choose(const QMenu &menu, const QString &path)
    {
        // Two parts name a pop-up then an item in it; one part names a top-level item. A failed
        // ASSERT returns from this helper only.
        const QStringList parts = path.split('/');
        const QMenu *owner = parts.size() == 2 ? SubMenu(menu, parts[0]) : &menu;
        ASSERT_TRUE(owner) << path.toStdString();
        for (QAction *action : owner->actions())
            if (action->text() == parts.last()) {
                action->trigger();
                return;
            }
        FAIL() << "no menu item " << path.toStdString();
    }
    // The caret is placed explicitly after setPlainText, so later insertions land at a known
    // position.
    void SetTextWithCaret(const QString &text, int caret)
    {
        m_edit->setPlainText(text);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(caret);
        m_edit->setTextCursor(cursor);
    }

    QWidget m_window;
    CExtEdit *m_edit;
    QLabel *m_label1107 = new QLabel;
    QLabel *m_label1108 = new QLabel;
};

} // namespace

TEST_F(ExtEditTest, TheMenuOffersTemplatesEnabledTagsAndLayoutFieldsInOrder)
{
    // Seven tag numbers, matching the seven entries expected in the tag pop-up below in the same
    // order.
    for (const int id : {1, 2, 10, 11, 12, 13, 14})
        m_edit->EnableMsgTag(id, 1);
    const std::unique_ptr<QMenu> menu = m_edit->CreateContextMenu();
    EXPECT_EQ(Items(*menu), QStringList({"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-",
                                         "Insert Template", "Append Template", "-",
                                         "Insert Message Tag", "Insert Address Book Tag"}));
    // Every item is enabled even though the box is empty and nothing is selected.
    for (const QAction *action : menu->actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(Items(*SubMenu(*menu, "Insert Template")), QStringList({"Greeting", "Closing"}));
    EXPECT_EQ(Items(*SubMenu(*menu, "Append Template")), QStringList({"Greeting", "Closing"}));
    EXPECT_EQ(Items(*SubMenu(*menu, "Insert Message Tag")),
              QStringList({"Recipient Name", "Recipient Mobile", "Remarks 1", "Remarks 2",
                           "Remarks 3", "Remarks 4", "Remarks 5"}));
    QStringList fields;
    // The address book tag pop-up must list the layout's fields exactly, in field order.
    const CContactInfo &layout = *AddressBook().ContactInfo;
    for (int i = 0; i < layout.FieldCount; ++i)
        fields << layout.Fields[i].Name;
    ASSERT_TRUE(fields.contains("Mobile Number"));
    EXPECT_EQ(Items(*SubMenu(*menu, "Insert Address Book Tag")), fields);

    // Left here for people to look at: the box with its menu and the tag pop-up.
    m_edit->setPlainText("Hi {Name}, your appointment is tomorrow.");
    QMenu *tags = SubMenu(*menu, "Insert Message Tag");
    // The menus are never shown, so they are sized by hand before being grabbed.
    menu->adjustSize();
    tags->adjustSize();
    vexa::test::SavePicture(
        vexa::test::SideBySide(
            {m_window.grab().toImage(), menu->grab().toImage(), tags->grab().toImage()}),
        "message-edit-menu.png");
}

TEST_F(ExtEditTest, ABoxWithNoTagEnabledShowsAnEmptyTagPopup)
{
    const std::unique_ptr<QMenu> menu = m_edit->CreateContextMenu();
    QMenu *tags = SubMenu(*menu, "Insert Message Tag");
    ASSERT_TRUE(tags);
    EXPECT_TRUE(tags->actions().isEmpty());
    // Item 10 is "Insert Message Tag" by the order checked in the first test: it stays visible
    // even with nothing in it.
    EXPECT_TRUE(menu->actions()[10]->isVisible());
}

TEST_F(ExtEditTest, AFieldTagGoesInAtTheCaretReplacingNothingAndUndoTakesItOut)
{
    SetTextWithCaret("Hi !", 3);
    QTextCursor selection = m_edit->textCursor(); // a selection is kept, not replaced
    selection.setPosition(0);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(selection);
    Choose("Insert Address Book Tag/Mobile Number");
    // The tag goes in at the selection's end, position 3: 3 + 17 characters of "<<Mobile Number>>"
    // puts the caret at 20, and 4 + 17 = 21 characters in all.
    EXPECT_EQ(m_edit->toPlainText(), "Hi <<Mobile Number>>!");
    EXPECT_EQ(m_edit->textCursor().position(), 20); // just before "!"
    EXPECT_FALSE(m_edit->textCursor().hasSelection());
    EXPECT_EQ(m_label1108->text(), "[21 characters]");
    EXPECT_EQ(m_label1107->text(), "-");
    Choose("Undo");
    EXPECT_EQ(m_edit->toPlainText(), "Hi !");
    // Undo takes out the whole tag in one step, and the count follows back to 4.
    EXPECT_EQ(m_label1108->text(), "[4 characters]");
}

TEST_F(ExtEditTest, TemplatesAndTagsGoInWhereTheyShouldAndOnlyTheBoxsLabelCounts)
{
    m_edit->EnableMsgTag(2, 1);
    Choose("Append Template/Closing"); // into an empty box
    EXPECT_EQ(m_edit->toPlainText(), "Thank you.");
    EXPECT_EQ(m_label1108->text(), "[10 characters]");
    SetTextWithCaret("Thank you.", 0);
    Choose("Insert Template/Greeting");
    EXPECT_EQ(m_edit->toPlainText(), "Dear customer, Thank you.");
    // "Dear customer, " is 15 characters, so the caret ends right after it.
    EXPECT_EQ(m_edit->textCursor().position(), 15);
    Choose("Insert Message Tag/Recipient Mobile");
    // Tag 2 inserts "{Mobile}" at the caret, position 15.
    EXPECT_EQ(m_edit->toPlainText(), "Dear customer, {Mobile}Thank you.");
    Choose("Append Template/Greeting");
    EXPECT_EQ(m_edit->toPlainText(), "Dear customer, {Mobile}Thank you.Dear customer, ");
    // Append goes to the end whatever the caret: 15 + 8 + 10 + 15 = 48.
    EXPECT_EQ(m_label1108->text(), "[48 characters]");
    EXPECT_EQ(m_label1107->text(), "-");
    // Typing counts too; a character outside the basic plane counts as two (UTF-16).
    m_edit->clear();
    QTest::keyClicks(m_edit, "Ok");
    m_edit->insertPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    // "Ok" is 2 units and the emoji 2 more, so 4.
    EXPECT_EQ(m_label1108->text(), "[4 characters]");
}

TEST_F(ExtEditTest, ATemplateDeletedAfterTheMenuOpenedInsertsNothing)
{
    SetTextWithCaret("Hello", 5);
    const std::unique_ptr<QMenu> menu = m_edit->CreateContextMenu();
    // The template is removed after the menu was built; the label is then set to "stale" so the
    // check below shows the count is refreshed even when nothing is inserted.
    ASSERT_EQ(Scheduler().GetTemplateEditor()->DeleteTemplate(1), 0);
    m_label1108->setText("stale");
    Choose(*menu, "Insert Template/Greeting");
    EXPECT_EQ(m_edit->toPlainText(), "Hello");
    EXPECT_EQ(m_label1108->text(), "[5 characters]"); // still refreshed
    Choose(*menu, "Insert Template/Closing");         // the other item still inserts its own
    EXPECT_EQ(m_edit->toPlainText(), "HelloThank you.");
}

TEST_F(ExtEditTest, TagIDsOutsideTheTableAreIgnored)
{
    // None of these numbers may take effect, and 0 and 1 were never enabled.
    for (const int id : {255, -1, 10000, 300})
        m_edit->EnableMsgTag(id, 1);
    for (const int id : {255, -1, 10000, 300, 0, 1})
        EXPECT_FALSE(m_edit->IsMsgTagEnabled(id)) << id;
    // 254 is accepted and can be switched back off, after which the tag pop-up is empty.
    m_edit->EnableMsgTag(254, 1);
    EXPECT_TRUE(m_edit->IsMsgTagEnabled(254));
    m_edit->EnableMsgTag(254, 0);
    EXPECT_FALSE(m_edit->IsMsgTagEnabled(254));
    const std::unique_ptr<QMenu> menu = m_edit->CreateContextMenu();
    EXPECT_TRUE(SubMenu(*menu, "Insert Message Tag")->actions().isEmpty());
}

TEST_F(ExtEditTest, DeleteClearsTheSelectionOnly)
{
    SetTextWithCaret("Hello there", 0);
    QTextCursor selection = m_edit->textCursor();
    // The selection runs from 0 to 5 over "Hello"; Delete removes just that and leaves " there".
    selection.setPosition(5, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(selection);
    Choose("Delete");
    EXPECT_EQ(m_edit->toPlainText(), " there");
}
