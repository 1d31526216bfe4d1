// The rule editor decides which incoming SMS trigger which actions: a rule stored with a missing
// condition or parameter answers the wrong people or does nothing, a rule for any sender that
// runs a program lets anyone's SMS run it, and a failed store reported as success loses the
// user's rule without a word.
#include "arsuifixture.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/autoresponse/actionpanels.h"
#include "ui/autoresponse/autoresponsepage.h"
#include "ui/autoresponse/ruleeditorrules.h"
#include "ui/autoresponse/senderdlg.h"
#include "ui/widgets/mychecklistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ap = vexa::ui::actionpanels;
using vexa::test::ClickOn;
using vexa::test::TypeInto;

using vexa::test::ActionTypes;
using vexa::test::TickAction;

namespace {

CAction Action(long actionID)
{
    CAction action;
    // Only the ID is set; ValidateRule reads the action's parameters from the PanelValues instead.
    action.ActionID = actionID;
    return action;
}

CMsgPattern Pattern(long kind, const QString &words)
{
    CMsgPattern pattern;
    pattern.MsgPatternID = kind;
    // The pattern holds just the one string, and kind becomes its MsgPatternID.
    pattern.PatternParam = {words};
    return pattern;
}

// Panels filled so that every action passes its own check.
ap::PanelValues FilledPanels()
{
    ap::PanelValues panels;
    // Every text parameter is "x" so that the base rule passes; each case then clears only the
    // field it tests.
    for (int id :
         {int(ap::ReplyText), int(ap::ProgramPath), int(ap::ShutdownMinutes), int(ap::TextFolder),
          int(ap::CampaignName), int(ap::RetrievalFile), int(ap::RetrievalSheet),
          int(ap::RetrievalColumn), int(ap::RandomFile), int(ap::RandomSheet), int(ap::RandomCount),
          int(ap::InsertFile), int(ap::InsertSheet), int(ap::ForumCode)})
        panels.texts[id] = "x";
    // The voucher combo starts with a valid selection; the voucher case sets selection to -1 to
    // make it fail.
    panels.combos[ap::VoucherCombo] = {1, 0, {7}, -1};
    // One contact gives the forward action somebody to send to.
    panels.forward = {CRecipient(CRecipient::Contact, 1)};
    return panels;
}

class RuleEditorTest : public vexa::test::ArsUiTest
{
protected:
    static QString SenderBox(CAutoResponsePage &page)
    {
        return page.findChild<QPlainTextEdit *>("senderEdit")->toPlainText();
    }
    static QStringList RuleList(CAutoResponsePage &page)
    {
        QStringList names;
        auto *rules = page.findChild<QListWidget *>("ruleList");
        for (int row = 0; row < rules->count(); ++row)
            names << rules->item(row)->text();
        return names;
    }
    static void SelectRule(CAutoResponsePage &page, const QString &name)
    {
        auto *rules = page.findChild<QListWidget *>("ruleList");
        rules->setCurrentItem(rules->findItems(name, Qt::MatchExactly).value(0));
    }
    // One letter per button, A, D, U and C for add, delete, update and clear, with '-' for a
    // disabled one. "A--C" is the empty form; "-DUC" means a rule is selected.
    static QString Buttons(CAutoResponsePage &page)
    {
        QString state;
        for (const auto &[name, letter] :
             {std::pair{"addButton", 'A'}, std::pair{"deleteButton", 'D'},
              std::pair{"updateButton", 'U'}, std::pair{"clearButton", 'C'}})
            state += page.findChild<QPushButton *>(name)->isEnabled() ? QChar(letter) : QChar('-');
        return state;
    }
    // A reply rule typed into the form.
    static void TypeReplyRule(CAutoResponsePage &page, const QString &name)
    {
        TypeInto(page, "ruleNameEdit", name);
        qobject_cast<QPlainTextEdit *>(page.Control(ap::ReplyText))->setPlainText("Got it");
        // Ticks the reply action, whose parameter is the text just set; the failed-store test
        // reads it as check 0.
        TickAction(page, 1);
    }
};

} // namespace

// Each case starts from a complete rule (a name, AddressBookSender, the reply action and full
// panels) and changes one thing. error starts as "stale", so a validator that left it untouched on
// success would fail.
TEST(RuleValidation, EveryCheckInOrderWithTheFirstFailureReported)
{
    // Pattern kinds up to 3 need a parameter and all others need none, so Pattern(3, "") fails
    // while Pattern(9, "") passes.
    const auto required = [](long kind) { return quint8(kind <= 3 ? 1 : 0); };
    struct Case
    {
        const char *name;
        std::function<void(CRule &, ap::PanelValues &)> change;
        const char *message; // empty: accepted
    };
    const std::vector<Case> cases{
        {"complete", [](CRule &, ap::PanelValues &) {}, ""},
        {"no name first of all",
         [](CRule &rule, ap::PanelValues &) {
             rule.AutoResponseName.clear();
             rule.SenderType = CRule::ListedSender;
             rule.Actions.clear();
         },
         "Please enter a rule name!"},
        {"a blank name passes", [](CRule &rule, ap::PanelValues &) { rule.AutoResponseName = " "; },
         ""},
        {"listed senders without any",
         [](CRule &rule, ap::PanelValues &) {
             rule.SenderType = CRule::ListedSender;
             // The pattern is empty too, but the sender message wins, so senders are checked
             // before patterns.
             rule.MsgPatterns = {Pattern(1, "")};
         },
         "Sender condition should not be empty!"},
        {"an empty pattern",
         [](CRule &rule, ap::PanelValues &) {
             rule.MsgPatterns = {Pattern(1, "HI"), Pattern(3, "")};
             // Actions are cleared too, but the pattern message wins, so patterns are checked
             // before actions.
             rule.Actions.clear();
         },
         "Message Pattern condition should not be empty!"},
        {"an empty pattern of a kind needing none",
         [](CRule &rule, ap::PanelValues &) { rule.MsgPatterns = {Pattern(9, "")}; }, ""},
        {"no action", [](CRule &rule, ap::PanelValues &) { rule.Actions.clear(); },
         "Please select at least one action!"},
        {"empty reply",
         [](CRule &, ap::PanelValues &panels) { panels.texts[ap::ReplyText].clear(); },
         "Action parameters should not be empty!"},
        {"nobody to forward to",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(2)};
             panels.forward.clear();
         },
         "Forwarded recipients inside the Action Parameters should not be empty!"},
        {"a program for any sender",
         [](CRule &rule, ap::PanelValues &) {
             // The path is filled, so only the sender type can fail this case.
             rule.SenderType = CRule::AnySender;
             rule.Actions = {Action(3)};
         },
         "\"Invoke External Application\" can only be used in a rule for named senders, not for "
         "##ALL## or ##Everyone in Address Book##: please choose the senders!"},
        {"a program without its path",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.SenderType = CRule::AnySender;
             rule.Actions = {Action(3)};
             // Any sender and an empty path together give the parameter message, so parameters are
             // checked before the sender restriction.
             panels.texts[ap::ProgramPath].clear();
         },
         "Action parameters should not be empty!"},
        {"a program for everyone in the address book",
         [](CRule &rule, ap::PanelValues &) {
             rule.SenderType = CRule::AddressBookSender;
             rule.Actions = {Action(3)};
         },
         "\"Invoke External Application\" can only be used in a rule for named senders, not for "
         "##ALL## or ##Everyone in Address Book##: please choose the senders!"},
        {"a program for named senders",
         [](CRule &rule, ap::PanelValues &) {
             rule.SenderType = CRule::ListedSender;
             // A rule for one named contact may run a program.
             rule.Senders = {CRecipient(CRecipient::Contact, 1)};
             rule.Actions = {Action(3)};
         },
         ""},
        {"a shutdown for any sender",
         [](CRule &rule, ap::PanelValues &) {
             rule.SenderType = CRule::AnySender;
             rule.Actions = {Action(4)};
         },
         "\"Automatic Shutdown\" can only be used in a rule for named senders, not for ##ALL## "
         "or ##Everyone in Address Book##: please choose the senders!"},
        {"a shutdown for everyone in the address book",
         [](CRule &rule, ap::PanelValues &) {
             rule.SenderType = CRule::AddressBookSender;
             rule.Actions = {Action(4)};
         },
         "\"Automatic Shutdown\" can only be used in a rule for named senders, not for ##ALL## "
         "or ##Everyone in Address Book##: please choose the senders!"},
        {"a shutdown without minutes",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(4)};
             panels.texts[ap::ShutdownMinutes].clear();
         },
         "Action parameters should not be empty!"},
        {"no text folder",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(5)};
             panels.texts[ap::TextFolder].clear();
         },
         "Action parameters should not be empty!"},
        {"no campaign",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(9)};
             panels.texts[ap::CampaignName].clear();
         },
         "Action parameters should not be empty!"},
        {"retrieval without a workbook before the sheet",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(10)};
             // Both the file and the sheet are empty, and the file message comes first.
             panels.texts[ap::RetrievalFile].clear();
             panels.texts[ap::RetrievalSheet].clear();
         },
         "MS Excel File path should not be empty!"},
        {"retrieval without a sheet",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(10)};
             panels.texts[ap::RetrievalSheet].clear();
         },
         "Spreadsheet name should not be empty!"},
        {"retrieval without a column",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(10)};
             panels.texts[ap::RetrievalColumn].clear();
         },
         "Please specify a column number for information retrieval!"},
        {"random retrieval without a workbook",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(11)};
             panels.texts[ap::RandomFile].clear();
         },
         "MS Excel File path should not be empty!"},
        {"random retrieval without a sheet",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(11)};
             panels.texts[ap::RandomSheet].clear();
         },
         "Spreadsheet name should not be empty!"},
        {"random retrieval without a count",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(11)};
             panels.texts[ap::RandomCount].clear();
         },
         "Please specify number of records to retrieve!"},
        {"insertion without a workbook",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(13)};
             panels.texts[ap::InsertFile].clear();
         },
         "MS Excel File path should not be empty!"},
        {"insertion without a sheet",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(13)};
             panels.texts[ap::InsertSheet].clear();
         },
         "Spreadsheet name should not be empty!"},
        {"no voucher chosen",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(14)};
             panels.combos[ap::VoucherCombo].selection = -1;
         },
         "Please select a valid eVoucher name!"},
        {"no forum code",
         [](CRule &rule, ap::PanelValues &panels) {
             rule.Actions = {Action(15)};
             panels.texts[ap::ForumCode].clear();
         },
         "Code number should not be empty!"},
        {"actions without checks",
         [](CRule &rule, ap::PanelValues &) {
             rule.Actions = {Action(6), Action(7), Action(8), Action(12)};
         },
         ""},
        {"the first failing action of several",
         [](CRule &rule, ap::PanelValues &panels) {
             // Both actions 5 and 15 have empty parameters. Action 5's generic message is
             // reported, not "Code number should not be empty!", so actions are checked in list
             // order and the first failure stops the check.
             rule.Actions = {Action(5), Action(15)};
             panels.texts[ap::TextFolder].clear();
             panels.texts[ap::ForumCode].clear();
         },
         "Action parameters should not be empty!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rule and panels are rebuilt for every case, so no change carries over into the next
        // one.
        CRule rule;
        rule.AutoResponseName = "Rule";
        rule.SenderType = CRule::AddressBookSender;
        rule.Actions = {Action(1)};
        ap::PanelValues panels = FilledPanels();
        c.change(rule, panels);
        QString error = "stale";
        const bool valid = vexa::ui::ruleeditor::ValidateRule(rule, panels, required, error);
        EXPECT_EQ(error, QString::fromLatin1(c.message));
        EXPECT_EQ(valid, error.isEmpty());
    }
}

TEST_F(RuleEditorTest, ARuleAddedWithoutChoosingSendersAnswersAnySender)
{
    CAutoResponsePage page;
    page.show();
    // Only Add and Clear are enabled before any rule exists.
    EXPECT_EQ(Buttons(page), "A--C");
    TypeReplyRule(page, "Opening hours");
    ClickOn(page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Rule");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "New rule added!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Information);
    // A successful Add empties the form.
    EXPECT_EQ(page.findChild<QLineEdit *>("ruleNameEdit")->text(), "");
    SelectRule(page, "Opening hours");
    // No sender dialog was opened, so the stored rule is for any sender and shows as "##ALL##".
    EXPECT_EQ(SenderBox(page), "##ALL##");
    EXPECT_EQ(Buttons(page), "-DUC");
    EXPECT_EQ(page.m_rule.SenderType, CRule::AnySender);
    EXPECT_FALSE(page.findChild<QPushButton *>("simulateButton")->isVisibleTo(&page));
    vexa::test::SavePicture(page, "arsui_rule_editor.png");
}

// A rule stored for ##ALL## or the whole address book with a program or a shutdown (past the
// editor's own check) says under its sender, when selected, that those will not run and why; a
// rule for named senders says nothing, nor does a cleared form.
TEST_F(RuleEditorTest, ARuleWhoseProgramOrShutdownWillNotRunSaysSoWhenSelected)
{
    // Init creates the action objects. AddRule writes straight to the store, past the editor's
    // check, so a stored rule can hold actions the editor would refuse.
    ASSERT_EQ(m_ars->Init(), 0); // the action objects, as start-up makes them
    const auto withParams = [](long actionID, const QStringList &params) {
        CAction action = Action(actionID);
        action.ActionParam = params;
        return action;
    };
    CRule night;
    night.AutoResponseName = "Night";
    night.SenderType = CRule::AddressBookSender;
    // Both restricted actions carry filled parameters, so only the sender type can decide whether
    // the note appears.
    night.Actions = {withParams(3, {"/usr/bin/lights"}), withParams(4, {"2", "0"})};
    ASSERT_EQ(m_ars->AddRule(night), 0);
    // Staff copies Night's actions and changes only the senders, so the two rules differ in sender
    // type alone.
    CRule staff = night;
    staff.AutoResponseName = "Staff";
    staff.SenderType = CRule::ListedSender;
    staff.Senders = {CRecipient(CRecipient::Contact, AddContact("Alice", "+6591234567"))};
    ASSERT_EQ(m_ars->AddRule(staff), 0);

    CAutoResponsePage page;
    page.show();
    auto *note = page.findChild<QLabel *>("skippedActionsNote");
    // Stops before note could be dereferenced if the label did not exist.
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisibleTo(&page));
    SelectRule(page, "Night");
    EXPECT_TRUE(note->isVisibleTo(&page));
    EXPECT_EQ(note->text(),
              "This rule is for ##Everyone in Address Book##, which any phone can join by SMS "
              "(\"Register Contact\"): its actions \"Invoke External Application\" and "
              "\"Automatic Shutdown\" will not run. Choose named senders with \"Sender ...\" to "
              "run them.");
    vexa::test::SavePicture(page, "arsui_rule_editor_skipped_actions.png");
    SelectRule(page, "Staff");
    EXPECT_FALSE(note->isVisibleTo(&page));
    SelectRule(page, "Night");
    // Clearing the form hides the note, even straight after Night had shown it.
    ClickOn(page, "clearButton");
    EXPECT_FALSE(note->isVisibleTo(&page));
}

TEST_F(RuleEditorTest, ListedSendersWithNoneTickedAreRefused)
{
    CAutoResponsePage page;
    TypeReplyRule(page, "Staff only");
    m_driver.OnNextDialog<CSenderDlg>([](CSenderDlg &senders) {
        // Index 2 selects listed senders. With nothing ticked, the rule becomes ListedSender with
        // an empty list, which Add must refuse.
        senders.findChild<QComboBox *>("senderTypeCombo")->setCurrentIndex(2);
        senders.accept();
    });
    ClickOn(page, "senderButton");
    EXPECT_EQ(page.m_rule.SenderType, CRule::ListedSender);
    EXPECT_TRUE(page.m_rule.Senders.empty());
    ClickOn(page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding rule");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Sender condition should not be empty!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(page.findChild<QLineEdit *>("ruleNameEdit")->text(), "Staff only")
        << "the entries stay for correction";
    EXPECT_TRUE(RuleList(page).isEmpty());
}

TEST_F(RuleEditorTest, SendersChosenShowByNameGroupsFirstAndNoTypeLeavesTheTypeAsItWas)
{
    const long staff = AddGroup("Staff");
    const long ann = AddContact("Ann", "+6591000001");
    CAutoResponsePage page;
    m_driver.OnNextDialog<CSenderDlg>([&](CSenderDlg &senders) {
        senders.findChild<QComboBox *>("senderTypeCombo")->setCurrentIndex(2);
        vexa::ui::CheckListModel &groups = senders.GroupList()->Model();
        // Items are found by the IDs that AddGroup and AddContact returned, so names play no part
        // in the lookup.
        groups.SetChecked(groups.FindItemData(staff), true);
        vexa::ui::CheckListModel &contacts = senders.ContactList()->Model();
        contacts.SetChecked(contacts.FindItemData(ann), true);
        senders.accept();
    });
    ClickOn(page, "senderButton");
    // The group comes first with a "#" prefix, then the contact, each followed by ";".
    EXPECT_EQ(SenderBox(page), "#Staff;Ann;");
    ASSERT_EQ(page.m_rule.Senders.size(), 2u);

    // OK with no sender type: the type stays; the list and the box are emptied.
    m_driver.OnNextDialog<CSenderDlg>([](CSenderDlg &senders) {
        QComboBox *type = senders.findChild<QComboBox *>("senderTypeCombo");
        // Text that matches no sender type means no type is chosen.
        type->setEditText("nobody");
        senders.accept();
    });
    ClickOn(page, "senderButton");
    EXPECT_EQ(page.m_rule.SenderType, CRule::ListedSender);
    EXPECT_TRUE(page.m_rule.Senders.empty());
    EXPECT_EQ(SenderBox(page), "");

    m_driver.OnNextDialog<CSenderDlg>([](CSenderDlg &senders) {
        // Index 1 selects everyone in the address book.
        senders.findChild<QComboBox *>("senderTypeCombo")->setCurrentIndex(1);
        senders.accept();
    });
    ClickOn(page, "senderButton");
    EXPECT_EQ(SenderBox(page), "##Everyone in Address Book##");
    EXPECT_EQ(page.m_rule.SenderType, CRule::AddressBookSender);
}

TEST_F(RuleEditorTest, PatternBoxesEnableTheirEditsAndEmptyThemWhenCleared)
{
    CAutoResponsePage page;
    page.show();
    auto *box = page.findChild<QCheckBox *>("beginsWithCheck");
    auto *edit = page.findChild<QLineEdit *>("beginsWithEdit");
    EXPECT_FALSE(edit->isEnabled());
    box->click();
    // Ticking the box enables its edit; Add with the box ticked and the edit empty must warn.
    EXPECT_TRUE(edit->isEnabled());
    TypeReplyRule(page, "Begins");
    ClickOn(page, "addButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().value(0),
              "Message Pattern condition should not be empty!");
    // "PRICE;COST" must be stored as one parameter, with the ";" kept.
    edit->setText("PRICE;COST");
    page.findChild<QCheckBox *>("containsCheck")->click();
    page.findChild<QLineEdit *>("containsEdit")->setText("menu");
    // Unticking "contains" empties its edit, so only the begins-with pattern (kind 1) is stored.
    page.findChild<QCheckBox *>("containsCheck")->click();
    EXPECT_EQ(page.findChild<QLineEdit *>("containsEdit")->text(), "");
    ClickOn(page, "addButton");
    std::vector<CRuleSummary> rules;
    m_ars->GetRuleSummaries(rules);
    ASSERT_EQ(rules.size(), 1u);
    CRule stored;
    m_ars->GetRule(rules[0].AutoResponseID, stored);
    ASSERT_EQ(stored.MsgPatterns.size(), 1u);
    EXPECT_EQ(stored.MsgPatterns[0].MsgPatternID, 1);
    EXPECT_EQ(stored.MsgPatterns[0].Param(0), "PRICE;COST");
    SelectRule(page, "Begins");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(edit->text(), "PRICE;COST");
    // After selection, the edit of an unticked pattern stays disabled.
    EXPECT_FALSE(page.findChild<QLineEdit *>("containsEdit")->isEnabled());
}

TEST_F(RuleEditorTest, UpdateKeepsTheID)
{
    CAutoResponsePage page;
    TypeReplyRule(page, "Zeta");
    ClickOn(page, "addButton");
    TypeReplyRule(page, "alpha");
    ClickOn(page, "addButton");
    // "alpha" comes before "Zeta", so the rule list sorts by name with case ignored.
    EXPECT_EQ(RuleList(page), (QStringList{"alpha", "Zeta"})) << "sorted by name, case ignored";
    SelectRule(page, "Zeta");
    // The ID is read after selection, so the later GetRule proves the update kept it.
    const long id = page.m_rule.AutoResponseID;
    page.findChild<QComboBox *>("statusCombo")->setCurrentIndex(1);
    ClickOn(page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Rule updated!");
    CRule stored;
    m_ars->GetRule(id, stored);
    EXPECT_EQ(stored.Status, CRule::Suspend);
    // After Update the selection is dropped and only Add and Clear are enabled.
    EXPECT_EQ(Buttons(page), "A--C");
}

TEST_F(RuleEditorTest, DeleteAsksFirst)
{
    CAutoResponsePage page;
    TypeReplyRule(page, "Zeta");
    ClickOn(page, "addButton");
    m_driver.AnswerMessageBox("Rule deleted!", QMessageBox::Ok);
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
        SelectRule(page, "Zeta");
        m_driver.SetDefaultAnswer(answer);
        ClickOn(page, "deleteButton");
        const vexa::test::SeenMessageBox &asked
            = m_driver.MessageBoxes()[answer == QMessageBox::No ? 1 : 2];
        EXPECT_EQ(asked.text, "Are you sure to delete this rule?");
        EXPECT_EQ(asked.caption, "Delete Rule");
        EXPECT_EQ(asked.icon, QMessageBox::Question);
        EXPECT_EQ(RuleList(page).size(), answer == QMessageBox::No ? 1 : 0);
    }
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Rule deleted!");
}

TEST_F(RuleEditorTest, AFailedStoreIsReportedAndTheEntriesStay)
{
    CAutoResponsePage page;
    TypeReplyRule(page, "Kept");
    BreakMainDataSource();
    ClickOn(page, "addButton");
    // Message boxes and notices are searched together, so a success text shown through either one
    // fails the test.
    const QStringList shown = m_driver.MessageBoxTexts() + notices.Texts();
    EXPECT_FALSE(shown.contains("New rule added!"));
    EXPECT_TRUE(m_driver.MessageBoxTexts().join('\n').contains("The rule could not be added"))
        << m_driver.MessageBoxTexts().join('\n').toStdString();
    EXPECT_EQ(page.findChild<QLineEdit *>("ruleNameEdit")->text(), "Kept");
    // The reply action stays ticked, so the user can retry without ticking it again.
    EXPECT_EQ(ActionTypes(page).GetCheck(0), 1) << "the reply stays ticked";
}
