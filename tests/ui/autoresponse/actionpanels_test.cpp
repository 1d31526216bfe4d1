// An action's parameters are what its action runs on when an SMS arrives: a panel that stores a
// parameter in the wrong place, in the wrong form or not at all, or that does not show a stored
// rule as it is, makes the rule answer wrongly the next time it is updated. Each action type is
// filled as the user fills it, stored, and selected again.
#include "arsuifixture.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/autoresponse/actionpanels.h"
#include "ui/autoresponse/autoresponsepage.h"
#include "ui/widgets/choosedirdlg.h"
#include "ui/widgets/directorytree.h"
#include "ui/widgets/mychecklistbox.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>

namespace ap = vexa::ui::actionpanels;
using vexa::test::ClickOn;

using vexa::test::ActionTypes;
using vexa::test::TickAction;

namespace {

// Helpers that drive the rule editor's controls by their numeric id. Each helper looks the widget
// up with page.Control(id) and casts it to the kind it expects. Combo, Click and Checked use the
// cast result without checking it, so a wrong id or kind crashes the test there.
class ActionPanelsTest : public vexa::test::ArsUiTest
{
public:
    // Writes through whichever text widget the id resolves to. An id that is neither a line edit
    // nor a plain-text box records a non-fatal failure, and the case goes on.
    static void SetText(CAutoResponsePage &page, int id, const QString &text)
    {
        QWidget *control = page.Control(id);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(text);
        else if (auto *box = qobject_cast<QPlainTextEdit *>(control))
            box->setPlainText(text);
        else
            ADD_FAILURE() << "control " << id << " takes no text";
    }
    // Also reads labels, such as the reply counter. Any other widget yields an empty string, so a
    // wrong id shows up as a failed comparison rather than a crash.
    static QString Text(CAutoResponsePage &page, int id)
    {
        QWidget *control = page.Control(id);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        if (auto *box = qobject_cast<QPlainTextEdit *>(control))
            return box->toPlainText();
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        return {};
    }
    // Picks the line as the user does.
    static void Choose(CAutoResponsePage &page, int id, int line)
    {
        QComboBox *combo = Combo(page, id);
        // setCurrentIndex alone does not emit QComboBox::activated, because Qt emits that signal
        // only for user picks. The signal is emitted by hand so that handlers wired to activated
        // run as they would for a real pick.
        combo->setCurrentIndex(line);
        Q_EMIT combo->activated(line);
    }
    static QComboBox *Combo(CAutoResponsePage &page, int id)
    {
        return qobject_cast<QComboBox *>(page.Control(id));
    }
    static void Click(CAutoResponsePage &page, int id)
    {
        // click() emits clicked and also checks a checkable button, so radio buttons change state
        // as they would under the mouse.
        qobject_cast<QAbstractButton *>(page.Control(id))->click();
    }
    static bool Checked(CAutoResponsePage &page, int id)
    {
        return qobject_cast<QRadioButton *>(page.Control(id))->isChecked();
    }
    // Lists the action IDs held as item data by the ticked lines, in list order rather than tick
    // order. An empty result means no action type is ticked.
    static QList<long> Ticked(CAutoResponsePage &page)
    {
        QList<long> ticked;
        CMyCheckListBox &types = ActionTypes(page);
        for (int line = 0; line < types.GetCount(); ++line)
            if (types.GetCheck(line))
                ticked << long(types.GetItemData(line));
        return ticked;
    }
    // Adds the rule as the form holds it; the stored rule.
    CRule AddRule(CAutoResponsePage &page, const QString &name)
    {
        // The Add path takes the rule's name from this field, so it has to be set before the
        // button is clicked.
        page.findChild<QLineEdit *>("ruleNameEdit")->setText(name);
        ClickOn(page, "addButton");
        // value(size - 1) on an empty list is value(-1), which returns an empty QString. If no
        // message box appeared, this fails the comparison instead of indexing out of range.
        EXPECT_EQ(m_driver.MessageBoxTexts().value(m_driver.MessageBoxTexts().size() - 1),
                  "New rule added!");
        // The rule is read back from the engine's store and not from the page, so the checks see
        // what was actually saved.
        return StoredRule(name);
    }
    // Looks the rule up by name among the stored summaries. If no summary matches, GetRule is
    // never called and a default CRule is returned, so the caller's size check on Actions fails.
    CRule StoredRule(const QString &name)
    {
        std::vector<CRuleSummary> rules;
        m_ars->GetRuleSummaries(rules);
        CRule rule;
        for (const CRuleSummary &summary : rules)
            if (summary.AutoResponseName == name)
                m_ars->GetRule(summary.AutoResponseID, rule);
        return rule;
    }
    static void SelectRule(CAutoResponsePage &page, const QString &name)
    {
        auto *rules = page.findChild<QListWidget *>("ruleList");
        const QList<QListWidgetItem *> found = rules->findItems(name, Qt::MatchExactly);
        // Exactly one list line must carry the name. ASSERT ends only this helper, so callers go
        // on even when it fails.
        ASSERT_EQ(found.size(), 1);
        // Changing the current item is what makes the page load the rule into its panels. The
        // later tests depend on this refill.
        rules->setCurrentItem(found.front());
    }
};

// One case per action type. fill returns the ActionParam list expected in the store, in stored
// order, and shows checks the panel after the stored rule is selected again.
struct PanelCase
{
    // The action type this case fills, ticks and expects back in the stored rule.
    long actionID;
    // Fills the panel as the user does; returns the parameters the Part says are stored.
    std::function<QStringList(CAutoResponsePage &, ActionPanelsTest &)> fill;
    // What the panel shows when the stored rule is selected again.
    std::function<void(CAutoResponsePage &)> shows;
};

} // namespace

TEST(ActionPanelTable, NinetyThreeControlsNumberedOnceEachInTheirArea)
{
    // The static table every panel control is built from.
    const std::vector<ap::ControlSpec> &controls = ap::Controls();
    ASSERT_EQ(controls.size(), size_t(ap::ControlCount));
    std::set<int> ids;
    std::vector<int> panels;
    for (const ap::ControlSpec &controlSpec : controls) {
        SCOPED_TRACE(controlSpec.id);
        // insert(...).second is false for a repeated id.
        EXPECT_TRUE(ids.insert(controlSpec.id).second) << "each number once";
        EXPECT_NE(controlSpec.panel, ap::NoPanelAction);
        // Every base rectangle must lie in the panel area, x 410 to 740 and y 385 to 535. Combos
        // get a lower bottom bound of 610.
        EXPECT_GE(controlSpec.base.left(), 410);
        EXPECT_LE(controlSpec.base.left() + controlSpec.base.width(), 740);
        EXPECT_GE(controlSpec.base.top(), 385);
        EXPECT_LE(controlSpec.base.top() + controlSpec.base.height(),
                  controlSpec.kind == ap::Kind::Combo ? 610 : 535);
        if (panels.empty() || panels.back() != controlSpec.panel)
            panels.push_back(controlSpec.panel);
    }
    EXPECT_EQ(*ids.begin(), 3001);
    EXPECT_EQ(*ids.rbegin(), 3093);
    EXPECT_EQ(panels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}))
        << "created panel by panel, in panel order";
    // Panel 1 as the Part places it.
    EXPECT_EQ(ap::FindSpec(3040)->base, QRect(QPoint(505, 462), QPoint(699, 534)));
    EXPECT_EQ(ap::FindSpec(3002)->base, QRect(QPoint(415, 410), QPoint(729, 449)));
}

TEST(ActionPanelTable, ScaleFactorsReadAsNumbersWithTooSmallOnesReadingOne)
{
    // Text as read from the settings, with the factor expected for it.
    const struct
    {
        const char *text;
        double factor;
    } cases[]
        = {{"1", 1.0},    {"1.25", 1.25}, {"0.1", 0.1},  {"0.05", 1.0}, {"0", 1.0},  {"-2", 1.0},
           {"wide", 1.0}, {"", 1.0},      {" 1.5", 1.5}, {"2x", 2.0},   {".5", 0.5}, {"1e0", 1.0}};
    // The cases cover zero, negative, unreadable and empty text, which all read 1. A factor of 0.1
    // is kept while 0.05 reads 1. Leading spaces are skipped, and a leading number followed by
    // other text, such as "2x", is read as that number.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ap::ScaleFactor(QString::fromLatin1(c.text)), c.factor) << c.text;
    // Each edge multiplied and cut toward zero.
    EXPECT_EQ(ap::ScaleRect(QRect(QPoint(415, 387), QPoint(509, 399)), 0.1, 1.5),
              QRect(QPoint(41, 580), QPoint(50, 599)));
    EXPECT_EQ(ap::ScaleRect(QRect(QPoint(505, 462), QPoint(699, 534)), 1.0, 1.0),
              QRect(QPoint(505, 462), QPoint(699, 534)));
}

// A page reads the scale when it is built, so a new page is made for each pair of settings.
TEST_F(ActionPanelsTest, ControlsArePlacedByTheScaleOfArsIni)
{
    for (const auto &[x, y] : {std::pair{"0.1", "narrow"}, std::pair{"0.05", "1.2"}}) {
        m_ars->SetXScale(x);
        m_ars->SetYScale(y);
        CAutoResponsePage page;
        // These are the factors ScaleFactor gives for the four strings used here. "narrow" and
        // "0.05" both read 1.
        const double xFactor = std::strcmp(x, "0.1") == 0 ? 0.1 : 1.0;
        const double yFactor = std::strcmp(y, "1.2") == 0 ? 1.2 : 1.0;
        EXPECT_DOUBLE_EQ(page.XScale(), xFactor);
        EXPECT_DOUBLE_EQ(page.YScale(), yFactor);
        for (const ap::ControlSpec &controlSpec : ap::Controls()) {
            SCOPED_TRACE(controlSpec.id);
            QWidget *control = page.Control(controlSpec.id);
            ASSERT_TRUE(control);
            // Each control is placed at its truncated, scaled corner.
            EXPECT_EQ(control->x(), int(std::trunc(controlSpec.base.left() * xFactor)));
            EXPECT_EQ(control->y(), int(std::trunc(controlSpec.base.top() * yFactor)));
            if (controlSpec.kind != ap::Kind::Combo) {
                // Width is the truncated scaled exclusive right edge minus the truncated scaled
                // left edge. This is the same rule as ScaleRect, and the check is left out for
                // combos.
                EXPECT_EQ(
                    control->width(),
                    int(std::trunc((controlSpec.base.left() + controlSpec.base.width()) * xFactor))
                        - int(std::trunc(controlSpec.base.left() * xFactor)));
            }
        }
    }
}

TEST_F(ActionPanelsTest, OnePanelShowsAtATimeAndPanelTwelveShowsNothing)
{
    CAutoResponsePage page;
    page.show();
    const auto shown = [&page] {
        std::set<int> panels;
        for (const ap::ControlSpec &controlSpec : ap::Controls())
            if (page.Control(controlSpec.id)->isVisible())
                panels.insert(controlSpec.panel);
        return panels;
    };
    EXPECT_EQ(shown(), std::set<int>{1}) << "the reply panel at start";
    CMyCheckListBox &types = ActionTypes(page);
    for (int line = 0; line < types.GetCount(); ++line) {
        // Selecting a line, without ticking it, is what switches the shown panel.
        types.setCurrentRow(line);
        const long actionID = long(types.GetItemData(line));
        // Each action type shows only its own panel, and type 12 shows none.
        EXPECT_EQ(shown(), actionID == 12 ? std::set<int>{} : std::set<int>{int(actionID)})
            << actionID;
        // Three of the panels are also saved as pictures while they are shown.
        if (actionID == 2)
            vexa::test::SavePicture(page, "arsui_panel2_forward.png");
        if (actionID == 10)
            vexa::test::SavePicture(page, "arsui_panel10_retrieval.png");
        if (actionID == 13)
            vexa::test::SavePicture(page, "arsui_panel13_insertion.png");
    }
    // An action ID with no panel hides every panel.
    page.ShowActionPanel(99);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ActionPanelsTest, EachActionTypeStoresItsParametersAndShowsThemAgain)
{
    SetHasHTTPSMS(true);
    const long alpha = AddGroup("Alpha");
    const long beta = AddGroup("Beta");
    const long carol = AddContact("Carol", "+6591110001");
    CVoucher voucher;
    voucher.VoucherName = "Spring";
    ASSERT_EQ(m_tools->GetVoucherManager().AddVoucher(voucher), 0);
    std::vector<CVoucher> vouchers;
    m_tools->GetVoucherManager().GetAllVouchers(vouchers);
    const QString voucherID = QString::number(vouchers.at(0).VoucherID);
    // These files exist so that the browse dialogs can be answered with real paths. The workbook
    // only needs to exist and is left empty.
    m_folder.WriteFile("run.sh", "#!/bin/sh\n");
    m_folder.WriteFile("stations.xlsx", "");
    const QString program = m_folder.File("run.sh");
    const QString workbook = m_folder.File("stations.xlsx");
    QDir(m_folder.Path()).mkdir("texts");
    const QString textFolder = m_folder.File("texts");

    const std::vector<PanelCase> cases{
        {1,
         [](CAutoResponsePage &page, ActionPanelsTest &) {
             SetText(page, ap::ReplyText, "Thank you, we got it");
             Choose(page, ap::ReplyType, 4);
             SetText(page, ap::ReplySenderID, "SHOP");
             // Stored as text, type line and sender ID. The type is stored as its line number in
             // the combo.
             return QStringList{"Thank you, we got it", "4", "SHOP"};
         },
         [](CAutoResponsePage &page) {
             EXPECT_EQ(Text(page, ap::ReplyText), "Thank you, we got it");
             EXPECT_EQ(Combo(page, ap::ReplyType)->currentIndex(), 4);
             // The counter counts the characters of the text: "Thank you, we got it" has 20.
             EXPECT_EQ(Text(page, ap::ReplyCounter), "[20 characters]");
             EXPECT_EQ(Text(page, ap::ReplySenderID), "SHOP");
         }},
        {2,
         [&](CAutoResponsePage &page, ActionPanelsTest &test) {
             SetText(page, ap::ForwardHeader, "Fwd:");
             SetText(page, ap::ForwardSenderID, "HQ");
             // The recipient picker is modal, so its answer is queued before the click that opens
             // it. The answer ticks every group and the contact Carol.
             test.m_driver.OnNextDialog<CRecipientDlg>([&](CRecipientDlg &picker) {
                 for (int row = 0; row < picker.m_groupList->GetCount(); ++row)
                     picker.m_groupList->SetCheck(row, 1);
                 vexa::ui::CheckListModel &contacts = picker.m_contactList->Model();
                 contacts.SetChecked(contacts.FindItemData(carol), true);
                 picker.accept();
             });
             Click(page, ap::ForwardRecipients);
             // Groups are shown as "#name;" and contacts as "name;".
             EXPECT_EQ(Text(page, ap::ForwardText), "#Alpha;#Beta;Carol;");
             Choose(page, ap::ForwardType, 1);
             // Group IDs and contact IDs are stored as two separate ';'-ended lists, between the
             // sender ID and the type line.
             return QStringList{"Fwd:", "HQ", QStringLiteral("%1;%2;").arg(alpha).arg(beta),
                                QStringLiteral("%1;").arg(carol), "1"};
         },
         [&](CAutoResponsePage &page) {
             EXPECT_EQ(Text(page, ap::ForwardHeader), "Fwd:");
             EXPECT_EQ(Text(page, ap::ForwardSenderID), "HQ");
             EXPECT_EQ(Text(page, ap::ForwardText), "#Alpha;#Beta;Carol;");
             // Alpha, Beta and Carol make three recipients.
             EXPECT_EQ(page.m_fwdRecipients.size(), 3u);
             EXPECT_EQ(Combo(page, ap::ForwardType)->currentIndex(), 1);
         }},
        {3,
         [&](CAutoResponsePage &page, ActionPanelsTest &test) {
             test.ChooseFile(program);
             Click(page, ap::ProgramBrowse);
             EXPECT_EQ(test.m_fileFilters.value(0), "Executable Files (*.exe *.bat)");
             page.m_rule.SenderType = CRule::ListedSender; // only named senders may run it
             page.m_rule.Senders = {CRecipient(CRecipient::Contact, 1)};
             return QStringList{program};
         },
         [&](CAutoResponsePage &page) { EXPECT_EQ(Text(page, ap::ProgramPath), program); }},
        {4,
         [](CAutoResponsePage &page, ActionPanelsTest &) {
             Click(page, ap::Shutdown);
             QLineEdit *minutes = qobject_cast<QLineEdit *>(page.Control(ap::ShutdownMinutes));
             minutes->clear();
             // The field keeps only the digits of "1a5", so the stored minutes read "15".
             QTest::keyClicks(minutes, "1a5");
             page.m_rule.SenderType = CRule::ListedSender; // only named senders may run it
             page.m_rule.Senders = {CRecipient(CRecipient::Contact, 1)};
             return QStringList{"2", "15"};
         },
         [](CAutoResponsePage &page) {
             EXPECT_TRUE(Checked(page, ap::Shutdown));
             EXPECT_FALSE(Checked(page, ap::Logoff));
             EXPECT_EQ(page.m_nShutdownMode, 2);
             EXPECT_EQ(Text(page, ap::ShutdownMinutes), "15");
         }},
        {5,
         [&](CAutoResponsePage &page, ActionPanelsTest &test) {
             // The folder chooser is modal too. It is answered by filling its tree with textFolder
             // and accepting.
             test.m_driver.OnNextDialog<CChooseDirDlg>([&](CChooseDirDlg &chooser) {
                 chooser.Tree()->Fill(textFolder);
                 chooser.accept();
             });
             Click(page, ap::TextFolderBrowse);
             return QStringList{textFolder};
         },
         [&](CAutoResponsePage &page) { EXPECT_EQ(Text(page, ap::TextFolder), textFolder); }},
        {6,
         [](CAutoResponsePage &page, ActionPanelsTest &) {
             Click(page, ap::Unsubscribe);
             return QStringList{"1"};
         },
         [](CAutoResponsePage &page) {
             EXPECT_TRUE(Checked(page, ap::Unsubscribe));
             EXPECT_FALSE(Checked(page, ap::Subscribe));
         }},
        {7,
         [](CAutoResponsePage &page, ActionPanelsTest &) {
             // The six combos 3026 to 3036, at even ids, are stored in id order. Those not chosen
             // store their index of -1.
             Choose(page, 3026, 0);
             Choose(page, 3028, 1);
             Choose(page, 3032, 3);
             return QStringList{"0", "1", "-1", "3", "-1", "-1"}; // no delimiter: -1
         },
         [](CAutoResponsePage &page) {
             for (const auto &[id, line] :
                  {std::pair{3026, 0}, std::pair{3028, 1}, std::pair{3030, -1}, std::pair{3032, 3},
                   std::pair{3034, -1}, std::pair{3036, -1}})
                 EXPECT_EQ(Combo(page, id)->currentIndex(), line) << id;
         }},
        {8,
         [](CAutoResponsePage &, ActionPanelsTest &) {
             return QStringList{"0"}; // nothing chosen reads Confirmation
         },
         [](CAutoResponsePage &page) {
             EXPECT_EQ(Combo(page, ap::AppointmentType)->currentIndex(), 0);
         }},
        {9,
         [](CAutoResponsePage &page, ActionPanelsTest &) {
             SetText(page, ap::CampaignName, "Best Dish");
             return QStringList{"Best Dish"};
         },
         [](CAutoResponsePage &page) { EXPECT_EQ(Text(page, ap::CampaignName), "Best Dish"); }},
        {10,
         [&](CAutoResponsePage &page, ActionPanelsTest &test) {
             test.ChooseFile(workbook);
             Click(page, ap::RetrievalBrowse);
             EXPECT_EQ(test.m_fileFilters.value(0), "MS Excel Files (*.xlsx *.xls)");
             SetText(page, ap::RetrievalSheet, "Prices");
             Choose(page, ap::RetrievalColumnA, 0);
             Choose(page, ap::RetrievalColumnB, 6);
             SetText(page, ap::RetrievalColumn, "3");
             SetText(page, ap::RetrievalHeader, "Price:");
             // Stored as file, sheet, column A line, column B line, column text and header.
             return QStringList{workbook, "Prices", "0", "6", "3", "Price:"};
         },
         [&](CAutoResponsePage &page) {
             EXPECT_EQ(Text(page, ap::RetrievalFile), workbook);
             EXPECT_EQ(Combo(page, ap::RetrievalColumnB)->currentIndex(), 6);
             EXPECT_EQ(Text(page, ap::RetrievalHeader), "Price:");
         }},
        {11,
         [&](CAutoResponsePage &page, ActionPanelsTest &test) {
             test.ChooseFile(workbook);
             Click(page, ap::RandomBrowse);
             SetText(page, ap::RandomSheet, "Tips");
             SetText(page, ap::RandomCount, "2");
             // The fourth parameter is stored even though the test leaves it empty.
             return QStringList{workbook, "Tips", "2", ""};
         },
         [&](CAutoResponsePage &page) {
             EXPECT_EQ(Text(page, ap::RandomFile), workbook);
             EXPECT_EQ(Text(page, ap::RandomCount), "2");
         }},
        {12, [](CAutoResponsePage &, ActionPanelsTest &) { return QStringList{}; },
         [](CAutoResponsePage &) {}},
        {13,
         [&](CAutoResponsePage &page, ActionPanelsTest &test) {
             // The name has no extension and no such file exists. The page asks whether to create
             // it, the Yes answer is queued before the click, and the stored path gains ".xlsx".
             test.ChooseFile(m_folder.File("entries"));
             test.m_driver.AnswerMessageBox("Create the file?", QMessageBox::Yes);
             Click(page, ap::InsertBrowse);
             SetText(page, ap::InsertSheet, "Sheet1");
             Choose(page, ap::InsertColumnA, 0);
             Choose(page, ap::InsertColumnC, 4);
             // Stored as file, sheet, column A, column B, column C and delimiter line. Column B
             // was not chosen and stores -1.
             return QStringList{m_folder.File("entries.xlsx"), "Sheet1", "0", "-1", "4", "0"};
         },
         [&](CAutoResponsePage &page) {
             EXPECT_EQ(Text(page, ap::InsertFile), m_folder.File("entries.xlsx"));
             EXPECT_EQ(Combo(page, ap::InsertColumnB)->currentIndex(), -1);
             EXPECT_EQ(Combo(page, ap::InsertColumnC)->currentIndex(), 4);
             EXPECT_EQ(Combo(page, ap::InsertDelimiter)->currentIndex(), 0);
         }},
        {14,
         [&](CAutoResponsePage &page, ActionPanelsTest &) {
             QComboBox *combo = Combo(page, ap::VoucherCombo);
             // The voucher list is filled only when it drops down, so it is opened and closed
             // before a line can be chosen.
             combo->showPopup();
             combo->hidePopup();
             Choose(page, ap::VoucherCombo, 0);
             SetText(page, ap::VoucherSenderID, "PROMO");
             // The voucher's ID is stored, while the combo shows its name.
             return QStringList{voucherID, "PROMO"};
         },
         [](CAutoResponsePage &page) {
             EXPECT_EQ(Combo(page, ap::VoucherCombo)->currentText(), "Spring");
             EXPECT_EQ(Text(page, ap::VoucherSenderID), "PROMO");
         }},
        {15,
         [](CAutoResponsePage &page, ActionPanelsTest &) {
             SetText(page, ap::ForumCode, "88");
             return QStringList{"88"};
         },
         [](CAutoResponsePage &page) { EXPECT_EQ(Text(page, ap::ForumCode), "88"); }},
    };

    // One page serves every case, so each case starts from the state the previous one left behind.
    CAutoResponsePage page;
    page.show();
    for (const PanelCase &c : cases) {
        SCOPED_TRACE(c.actionID);
        const QStringList expected = c.fill(page, *this);
        TickAction(page, c.actionID);
        // The number is zero-padded to two digits, giving names "Rule 01" to "Rule 15".
        const QString name = QStringLiteral("Rule %1").arg(c.actionID, 2, 10, QLatin1Char('0'));
        const CRule stored = AddRule(page, name);
        ASSERT_EQ(stored.Actions.size(), 1u);
        EXPECT_EQ(stored.Actions[0].ActionID, c.actionID);
        // The whole parameter list must match in order, so a missing, extra or moved parameter
        // fails.
        EXPECT_EQ(stored.Actions[0].ActionParam, expected);
        EXPECT_TRUE(Ticked(page).isEmpty()) << "Add clears the form";
        SelectRule(page, name);
        EXPECT_EQ(Ticked(page), QList<long>{c.actionID});
        c.shows(page);
        // Clears what selecting the rule filled in before the next case fills its own panel.
        ClickOn(page, "clearButton");
    }
}

TEST_F(ActionPanelsTest, ActionsAreStoredInListOrderWhateverOrderTheyWereTicked)
{
    CAutoResponsePage page;
    SetText(page, ap::TextFolder, m_folder.Path());
    SetText(page, ap::ReplyText, "Noted");
    // Type 5 is ticked before type 1. Both panels were filled above.
    TickAction(page, 5);
    TickAction(page, 1);
    const CRule stored = AddRule(page, "Two actions");
    ASSERT_EQ(stored.Actions.size(), 2u);
    // The store follows the action list's order, not the order in which the types were ticked.
    EXPECT_EQ(stored.Actions[0].ActionID, 1);
    EXPECT_EQ(stored.Actions[1].ActionID, 5);
}

TEST_F(ActionPanelsTest, ReselectingRefillsEveryPanelFromTheResetAndTheCounter)
{
    CAutoResponsePage page;
    // Leftovers of other panels and the forward list, then a rule with two actions selected.
    SetText(page, ap::CampaignName, "left over");
    // Sets a forward recipient directly, which the reselect must drop.
    page.m_fwdRecipients = {CRecipient(CRecipient::Contact, 1)};
    CRule rule;
    rule.AutoResponseName = "Stored";
    CAction reply;
    reply.ActionID = 1;
    reply.ActionParam = {"Hello there", "1", "ID"};
    CAction vote;
    vote.ActionID = 6;
    vote.ActionParam = {"1"};
    rule.Actions = {reply, vote};
    // The rule goes straight into the engine's store, bypassing the form.
    ASSERT_EQ(m_ars->AddRule(rule), 0);
    page.OnClearEntries();
    SelectRule(page, "Stored");
    // Selecting a rule first empties every panel, including those of actions the rule does not
    // use.
    EXPECT_EQ(Text(page, ap::CampaignName), "") << "every panel is reset first";
    EXPECT_TRUE(page.m_fwdRecipients.empty());
    EXPECT_EQ(Text(page, ap::ReplyText), "Hello there");
    // "Hello there" has 11 characters.
    EXPECT_EQ(Text(page, ap::ReplyCounter), "[11 characters]");
    // The vote action's stored "1" shows as Unsubscribe.
    EXPECT_TRUE(Checked(page, ap::Unsubscribe));
    EXPECT_EQ(Ticked(page), (QList<long>{1, 6}));
    ClickOn(page, "clearButton");
    // Clear also resets the counter and puts the vote radios back to Subscribe.
    EXPECT_EQ(Text(page, ap::ReplyCounter), "[0 characters]");
    EXPECT_TRUE(Checked(page, ap::Subscribe));
}

TEST_F(ActionPanelsTest, HttpTypesAreOfferedOnlyWithTheGatewayAndAStoredOneIsKept)
{
    for (bool gateway : {false, true}) {
        // The setting is read when the page is built, so each pass builds its own page.
        SetHasHTTPSMS(gateway);
        CAutoResponsePage page;
        for (int id : {int(ap::ReplyType), int(ap::ForwardType)})
            EXPECT_EQ(Combo(page, id)->count(), gateway ? 5 : 3) << id;
    }
    // A rule stored with "Unicode Text via HTTP", updated on a PC without the gateway: the list
    // shows no type and the stored type stays until the user picks another.
    SetHasHTTPSMS(false);
    CRule rule;
    rule.AutoResponseName = "Via gateway";
    CAction reply;
    reply.ActionID = 1;
    reply.ActionParam = {"On our way", "4", ""};
    rule.Actions = {reply};
    ASSERT_EQ(m_ars->AddRule(rule), 0);
    CAutoResponsePage page;
    SelectRule(page, "Via gateway");
    EXPECT_EQ(Combo(page, ap::ReplyType)->currentIndex(), -1);
    // Updating without a pick keeps the stored "4" rather than writing -1.
    ClickOn(page, "updateButton");
    EXPECT_EQ(StoredRule("Via gateway").Actions.at(0).ActionParam.value(1), "4");
    SelectRule(page, "Via gateway");
    // A real pick replaces the stored type.
    Choose(page, ap::ReplyType, 2);
    ClickOn(page, "updateButton");
    EXPECT_EQ(StoredRule("Via gateway").Actions.at(0).ActionParam.value(1), "2");
}

TEST_F(ActionPanelsTest, TheVoucherListIsReadAgainAtEachDropDown)
{
    CAutoResponsePage page;
    QComboBox *vouchers = Combo(page, ap::VoucherCombo);
    EXPECT_EQ(vouchers->count(), 0) << "empty until it drops down";
    CVoucher first;
    first.VoucherName = "First";
    ASSERT_EQ(m_tools->GetVoucherManager().AddVoucher(first), 0);
    // Each drop-down reads the vouchers from the manager again.
    vouchers->showPopup();
    vouchers->hidePopup();
    ASSERT_EQ(vouchers->count(), 1);
    Choose(page, ap::VoucherCombo, 0);
    CVoucher second;
    second.VoucherName = "Second";
    ASSERT_EQ(m_tools->GetVoucherManager().AddVoucher(second), 0);
    vouchers->showPopup();
    vouchers->hidePopup();
    EXPECT_EQ(vouchers->count(), 2);
    // The refill empties the combo, so the earlier pick is lost until the user picks again.
    EXPECT_EQ(vouchers->currentIndex(), -1) << "the selection goes with the refill";
}
