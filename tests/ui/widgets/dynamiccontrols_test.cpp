// The rule editor builds each action's panel from these controls at run time, from rectangles
// given as left, right, top, bottom. A control in the wrong place or font, a label made for an
// empty caption, radio buttons that untick the wrong group or a message box whose counter stays
// still would all show on every panel.
#include "ui/support/picture.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/dynamiccombobox.h"
#include "ui/widgets/dynamicctrl.h"
#include "ui/widgets/dynamicedit.h"
#include "ui/widgets/dynamicextedit.h"
#include "ui/widgets/dynamicradiobtn.h"
#include "ui/widgets/dynamicshadebtn.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh 800 by 520 panel in a 13-point serif font, so a control that takes its
// parent's font can be told apart from one that keeps the application font.
class DynamicControls : public ::testing::Test
{
protected:
    DynamicControls()
    {
        m_panel.resize(800, 520);
        QFont font("DejaVu Serif");
        font.setPointSize(13);
        m_panel.setFont(font);
        // The panel is shown before any control exists, so a child created later is only visible
        // if Create shows it itself, which the first test checks.
        m_panel.show();
    }
    QWidget m_panel;
};

} // namespace

TEST_F(DynamicControls, EachIsPlacedAtLeftTopSizedByTheRectangleInTheParentsFont)
{
    // The rectangle is left, right, top, bottom: 415, 730, 410, 450 gives the position (415, 410)
    // and the size 730 - 415 = 315 by 450 - 410 = 40, as checked for every control below.
    CDynamicCtrl label("Message:", 415, 730, 410, 450);
    CDynamicEdit edit(415, 730, 410, 450);
    CDynamicExtEdit message(415, 730, 410, 450);
    CDynamicRadioBtn radio("Reply", 415, 730, 410, 450);
    CDynamicShadeBtn button("Browse...", 415, 730, 410, 450);
    CDynamicComboBox combo(415, 730, 410, 450);
    const std::vector<CDynamicControl *> controls{&label, &edit, &message, &radio, &button, &combo};
    // Numbers count up from 3001, one per control, so FindControl can only pass by returning the
    // very window that number was given to.
    int id = 3001;
    for (CDynamicControl *control : controls) {
        QWidget *window = control->Create(&m_panel, id);
        ASSERT_TRUE(window);
        // Names the widget class in any failure inside the loop, so the control that went wrong is
        // known.
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(window, control->Window());
        EXPECT_EQ(window->parentWidget(), &m_panel);
        EXPECT_EQ(window->pos(), QPoint(415, 410));
        EXPECT_EQ(window->size(), QSize(315, 40));
        EXPECT_EQ(vexa::ui::FindControl(&m_panel, id), window);
        EXPECT_TRUE(window->isVisible());
        // The combo box alone is expected to keep the application font rather than the panel's
        // serif one.
        if (control == &combo)
            EXPECT_EQ(window->font(), QApplication::font(window)); // the system font
        else
            EXPECT_EQ(window->font(), m_panel.font());
        ++id;
    }
    // These casts rest on the widget type each control's Create is expected to return.
    EXPECT_EQ(static_cast<QLabel *>(label.Window())->text(), "Message:");
    EXPECT_EQ(static_cast<QRadioButton *>(radio.Window())->text(), "Reply");
    EXPECT_TRUE(static_cast<QComboBox *>(combo.Window())->isEditable());
    auto *shaded = static_cast<CShadeButton *>(button.Window());
    EXPECT_EQ(shaded->text(), "Browse...");
    EXPECT_EQ(shaded->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(shaded->Effect(), CShadeButton::HardBump);
    EXPECT_EQ(shaded->Highlight(), 10);
}

TEST_F(DynamicControls, AnEmptyCaptionMakesNoLabelAndLeavesItsNumberFree)
{
    CDynamicCtrl empty("", 10, 100, 10, 30);
    // An empty caption makes Create return null and register nothing, so the number 3005 finds no
    // window and the panel holds no label at all.
    EXPECT_EQ(empty.Create(&m_panel, 3005), nullptr);
    EXPECT_EQ(empty.Window(), nullptr);
    EXPECT_EQ(vexa::ui::FindControl(&m_panel, 3005), nullptr);
    EXPECT_TRUE(m_panel.findChildren<QLabel *>().isEmpty());
    CDynamicCtrl unset; // the default constructor: empty caption too
    EXPECT_EQ(unset.Create(&m_panel, 3006), nullptr);
}

TEST_F(DynamicControls, RadioButtonsFormGroupsFromEachGroupStart)
{
    // GroupStart opens a new group: the second button joins the first's group, the third opens
    // another, and the fourth joins the third's.
    CDynamicRadioBtn first("To sender", 10, 200, 10, 30, DynamicStyle::GroupStart);
    CDynamicRadioBtn second("To number", 10, 200, 40, 60);
    CDynamicRadioBtn third("Text", 300, 500, 10, 30, DynamicStyle::GroupStart);
    CDynamicRadioBtn fourth("Unicode", 300, 500, 40, 60);
    QRadioButton *a = first.Create(&m_panel, 3001);
    QRadioButton *b = second.Create(&m_panel, 3002);
    QRadioButton *c = third.Create(&m_panel, 3003);
    QRadioButton *d = fourth.Create(&m_panel, 3004);
    // A radio button takes clicks on its circle and caption, at its left.
    const auto click = [](QRadioButton *button) {
        // x = 6 at half the height lands on the indicator circle at the button's left.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    };
    click(a);
    click(c);
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    // Ticking b must untick only a, the other member of its group.
    click(b);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(c->isChecked()); // the other group is untouched
    click(d);
    EXPECT_FALSE(c->isChecked());
    EXPECT_TRUE(b->isChecked());
}

TEST_F(DynamicControls, TheMessageBoxCountsInTheLabelItWasGivenAndForwardsItsTags)
{
    // The counter label exists under 3043 before the message box is created with that number as
    // its counter.
    CDynamicCtrl counter("[0 characters]", 10, 200, 200, 220);
    counter.Create(&m_panel, 3043);
    CDynamicExtEdit message(10, 400, 10, 180);
    // A tag enabled before Create must be carried over to the box; the one enabled after Create
    // must reach the box directly.
    message.EnableMsgTag(1, 1); // before the box exists
    message.SetCounterID(3043);
    CExtEdit *edit = message.Create(&m_panel, 3042);
    message.EnableMsgTag(14, 1); // after
    message.EnableMsgTag(255, 1);
    EXPECT_TRUE(edit->IsMsgTagEnabled(1));
    EXPECT_TRUE(edit->IsMsgTagEnabled(14));
    EXPECT_FALSE(edit->IsMsgTagEnabled(2));
    EXPECT_EQ(edit->GetCounterID(), 3043);
    // Five typed characters must show as "[5 characters]" in the label the box was given.
    QTest::keyClicks(edit, "Hello");
    EXPECT_EQ(static_cast<QLabel *>(counter.Window())->text(), "[5 characters]");
}

TEST_F(DynamicControls, EditStylesMakeItReadOnlyDigitsOnlyRightAlignedOrScrolling)
{
    CDynamicEdit readOnly(10, 200, 10, 30, DynamicStyle::ReadOnly | DynamicStyle::AutoScroll);
    CDynamicEdit digits(10, 200, 40, 60, DynamicStyle::DigitsOnly | DynamicStyle::AutoScroll);
    CDynamicEdit right(10, 200, 70, 90, DynamicStyle::RightAligned | DynamicStyle::AutoScroll);
    // Without AutoScroll the box is 60 - 10 = 50 pixels wide and typing stops once the text fills
    // it; with AutoScroll the same text goes in whole.
    CDynamicEdit narrow(10, 60, 100, 120);
    CDynamicEdit scrolling(10, 60, 130, 150, DynamicStyle::AutoScroll);
    EXPECT_TRUE(readOnly.Create(&m_panel, 3001)->isReadOnly());
    QLineEdit *digitEdit = digits.Create(&m_panel, 3002);
    // Only the digits of "a1b2 3" are kept, giving "123".
    QTest::keyClicks(digitEdit, "a1b2 3");
    EXPECT_EQ(digitEdit->text(), "123");
    EXPECT_FALSE(digitEdit->isReadOnly());
    EXPECT_TRUE(right.Create(&m_panel, 3003)->alignment() & Qt::AlignRight);
    const QString longText = "A text much longer than fifty pixels";
    QLineEdit *narrowEdit = narrow.Create(&m_panel, 3004);
    QTest::keyClicks(narrowEdit, longText);
    EXPECT_FALSE(narrowEdit->text().isEmpty());
    EXPECT_LT(narrowEdit->text().size(), longText.size()); // stops at the box's width
    QLineEdit *scrollingEdit = scrolling.Create(&m_panel, 3005);
    QTest::keyClicks(scrollingEdit, longText);
    EXPECT_EQ(scrollingEdit->text(), longText);
}

// Left for people to look at: one panel of each control.
TEST_F(DynamicControls, Picture)
{
    // The picture uses the application font instead of the fixture's serif one.
    m_panel.setFont(QApplication::font());
    CDynamicCtrl label("Reply with:", 10, 110, 14, 34);
    CDynamicRadioBtn text("Text", 120, 220, 10, 34, DynamicStyle::GroupStart);
    CDynamicRadioBtn unicode("Unicode", 230, 340, 10, 34);
    CDynamicCtrl counter("[0 characters]", 10, 200, 160, 180);
    CDynamicExtEdit message(10, 400, 44, 154);
    CDynamicCtrl folderLabel("Folder:", 10, 80, 194, 214);
    CDynamicEdit folder(80, 300, 190, 216, DynamicStyle::ReadOnly | DynamicStyle::AutoScroll);
    CDynamicShadeBtn browse("Browse...", 310, 400, 188, 218);
    CDynamicComboBox type(80, 300, 226, 252);
    label.Create(&m_panel, 3001);
    text.Create(&m_panel, 3002)->setChecked(true);
    unicode.Create(&m_panel, 3003);
    // The counter number is set before either the counter or the box is created, as in the
    // counting test.
    message.SetCounterID(3043);
    counter.Create(&m_panel, 3043);
    message.Create(&m_panel, 3004)->setPlainText("Thank you for your vote!");
    folderLabel.Create(&m_panel, 3005);
    folder.Create(&m_panel, 3006)->setText("/home/shop/replies");
    browse.Create(&m_panel, 3007);
    type.Create(&m_panel, 3008)->addItem("Normal Text via modem");
    // 410 by 262 takes in the rightmost edge at 400 and the lowest at 252 with a small margin.
    m_panel.resize(410, 262);
    EXPECT_TRUE(vexa::test::SavePicture(m_panel, "runtime-controls.png"));
}
