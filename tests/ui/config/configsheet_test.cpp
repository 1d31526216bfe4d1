// The configuration sheet is where an operator changes how the whole system behaves, so what
// it writes must be exactly what was shown and applied: every key of each page shown, through
// the owners' setters, nothing from a page never selected, nothing after Cancel beyond what
// Apply already wrote, nothing when a field is refused, and never a silent loss when a file
// cannot be written.
#include "configfixture.h"

#include "platform/inifile.h"
#include "tools/passwordmanager.h"
#include "ui/config/cfgacpage.h"
#include "ui/shell/passworddlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using vexa::test::ConfigTest;
using vexa::ui::config::PageKind;

namespace {

using ConfigSheetTest = ConfigTest;

// Walks every tree item in display order and keeps only items that have a parent, so group nodes
// drop out. Each kept item is named "Parent::Child" to match PageCaption.
QStringList TreeCaptions(const CConfigSheet &sheet)
{
    QStringList captions;
    for (QTreeWidgetItemIterator it(sheet.Tree()); *it; ++it)
        if ((*it)->parent())
            captions << (*it)->parent()->text(0) + "::" + (*it)->text(0);
    return captions;
}

// Accepts the access password the next time it is asked.
void GivePassword(vexa::test::ModalDriver &driver, const QString &password)
{
    // Registers a handler for the next CPasswordDlg the driver meets; it types the password and
    // presses OK. Callers set it up before opening the sheet, so it is in place when the page
    // asks.
    driver.OnNextDialog<CPasswordDlg>([password](CPasswordDlg &login) {
        vexa::test::TypeInto(login, "passwordEdit", password);
        vexa::test::ClickOn(login, "okButton");
    });
}

} // namespace

TEST_F(ConfigSheetTest, PagesInTheirOrderForEachModeAndGatewaySwitch)
{
    Start();
    const struct
    {
        int mode;
        bool http;
        QStringList nodes;
    } cases[] = {
        {1, false, {"Basic", "Device"}},
        {1, true, {"Basic", "Device"}},
        {2, false, {"Basic", "Enterprise"}},
        {2, true, {"Basic", "Enterprise", "Device"}},
        {3, false, {"Basic", "Device", "Enterprise"}},
        {3, true, {"Basic", "Device", "Enterprise"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " gateway " << c.http);
        CConfigSheet sheet(c.mode, c.http);
        sheet.show();
        EXPECT_EQ(sheet.windowTitle(), "Configuration Settings");
        QStringList expected;
        for (PageKind kind : vexa::ui::config::SheetPages(c.mode, c.http))
            expected << vexa::ui::config::PageCaption(kind);
        // A node holds its pages in the order they were added, so a Device page added after an
        // Enterprise one still sits under the first Device node.
        QStringList grouped;
        // Regroups SheetPages by node while keeping order within each node. E.g. mode 3 with the
        // gateway gives GSM Terminal and HTTP SMS under Device, then Server Settings under
        // Enterprise.
        for (const QString &node : c.nodes)
            for (const QString &caption : expected)
                if (caption.startsWith(node + "::"))
                    grouped << caption;
        EXPECT_EQ(TreeCaptions(sheet), grouped);
        // The sheet holds exactly one page object per kind that SheetPages lists.
        EXPECT_EQ(int(sheet.Pages().size()), int(expected.size()));
        EXPECT_EQ(sheet.CurrentPage(), sheet.Page(PageKind::General)) << "opens on its first page";
        // Each group node starts expanded. Selecting one shows a plain label in the page stack
        // instead of a page, and CurrentPage then returns null.
        for (const QString &node : c.nodes) {
            QTreeWidgetItem *item = sheet.NodeItem(node);
            ASSERT_TRUE(item);
            EXPECT_TRUE(item->isExpanded());
            sheet.Tree()->setCurrentItem(item);
            EXPECT_EQ(sheet.CurrentPage(), nullptr);
            auto *stack = sheet.findChild<QStackedWidget *>("pageStack");
            auto *text = qobject_cast<QLabel *>(stack->currentWidget());
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(), "Please select a sub-page");
        }
    }
}

TEST_F(ConfigSheetTest, PagesLoadWhenFirstSelectedAndApplyFollowsChanges)
{
    Start();
    auto sheet = OpenSheet();
    auto *apply = Find<QPushButton>(*sheet, "applyButton");
    // Only the opening page is loaded when the sheet opens; every other page loads when it is
    // first selected.
    EXPECT_TRUE(sheet->Page(PageKind::General)->IsLoaded());
    EXPECT_FALSE(sheet->Page(PageKind::Scheduler)->IsLoaded());
    EXPECT_FALSE(apply->isEnabled());

    CCfgPage *scheduler = Select(*sheet, PageKind::Scheduler);
    ASSERT_EQ(scheduler, sheet->Page(PageKind::Scheduler));
    EXPECT_TRUE(scheduler->IsLoaded());
    EXPECT_FALSE(apply->isEnabled()) << "loading a page changes nothing";
    // The caption label shows the page name without its "Basic::" node prefix.
    EXPECT_EQ(sheet->findChild<QLabel *>("pageCaption")->text(), "Scheduler");

    // A click marks the page only when the box then differs from the scheduler's value.
    auto *completed = Find<QCheckBox>(*scheduler, "showCompletedCheck");
    completed->click();
    EXPECT_TRUE(apply->isEnabled());
    // Apply writes the marked pages and turns itself off again until the next change.
    Click(*sheet, "applyButton");
    EXPECT_FALSE(apply->isEnabled()) << "applied";

    Select(*sheet, PageKind::General);
    // hiddenRadio is already the selected choice, so clicking it leaves the page equal to the
    // stored value.
    Click(*sheet, "hiddenRadio");
    EXPECT_FALSE(apply->isEnabled()) << "the radio already selected changes nothing";
    Type(*sheet, "titleEdit", "Front Desk");
    EXPECT_TRUE(apply->isEnabled()) << "any text change marks at once";
}

TEST_F(ConfigSheetTest, OkWritesTheKeysOfEveryPageShownAndNothingOfTheOthers)
{
    // Keys missing from the files show which pages wrote: a page rewrites all of its keys.
    for (const auto &[file, section, key] : {std::tuple{"General.ini", "General", "Title"},
                                             std::tuple{"Scheduler.ini", "Calendar", "ShowAppt"},
                                             std::tuple{"ARS.ini", "Scale", "XScale"},
                                             std::tuple{"EIM.ini", "General", "TotalSubMsg"}})
        ASSERT_TRUE(vexa::platform::IniFile::RemoveKey(m_folder.File(file), section, key));
    Start();
    auto sheet = OpenSheet();
    Select(*sheet, PageKind::Scheduler);
    Select(*sheet, PageKind::General);
    // OK writes, closes and accepts the sheet, and only the two selected pages (Scheduler and
    // General) are written.
    Click(*sheet, "okButton");
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(Key("General.ini", "General", "Title"), "") << "the value held since start-up";
    EXPECT_EQ(Key("Scheduler.ini", "Calendar", "ShowAppt"), "1");
    EXPECT_EQ(Key("ARS.ini", "Scale", "XScale"), "<none>") << "never selected";
    EXPECT_EQ(Key("EIM.ini", "General", "TotalSubMsg"), "<none>") << "never selected";
}

TEST_F(ConfigSheetTest, CancelWritesNothingAndKeepsWhatApplyWrote)
{
    Start();
    {
        auto sheet = OpenSheet();
        Type(*sheet, "titleEdit", "Reception");
        Select(*sheet, PageKind::Scheduler);
        Click(*sheet->CurrentPage(), "showApptCheck");
        Click(*sheet, "cancelButton");
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
    }
    ExpectFilesUnchanged();
    // "Front Desk" is the start-up title, so Cancel left the running value untouched as well as
    // the files.
    EXPECT_EQ(CResourceHandler::GetInstance()->GetTitle(), "Front Desk");

    auto sheet = OpenSheet();
    Type(*sheet, "titleEdit", "Reception");
    Click(*sheet, "applyButton");
    Type(*sheet, "titleEdit", "Not this one");
    Click(*sheet, "cancelButton");
    // Only Apply's "Reception" reaches the file, and "Not this one" is dropped. The result matches
    // the "general" golden copy, which the per-page test below produces by typing the same title
    // and pressing OK.
    ExpectFilesAsGolden("general");
    EXPECT_EQ(CResourceHandler::GetInstance()->GetTitle(), "Reception") << "in force at once";
}

// Per page: one control changed, then OK. Every settings file must equal its golden copy.
TEST_F(ConfigSheetTest, EachPageWritesItsGoldenFiles)
{
    struct Case
    {
        const char *name;
        int mode;
        bool http;
        PageKind page;
        // Applied to the page returned by Select, after the sheet opens and before OK.
        std::function<void(CCfgPage &)> change;
    };
    const std::vector<Case> cases{
        {"general", 1, false, PageKind::General,
         [](CCfgPage &page) { Type(page, "titleEdit", "Reception"); }},
        {"addressbook", 1, false, PageKind::AddressBook,
         [](CCfgPage &page) { Type(page, "areaCodeEdit", "+60"); }},
        {"scheduler", 1, false, PageKind::Scheduler,
         [](CCfgPage &page) { Click(page, "showApptCheck"); }},
        {"autoresponse", 1, false, PageKind::AutoResponse,
         [](CCfgPage &page) { Type(page, "emptySMSMessageEdit", "Sorry, your SMS was empty."); }},
        {"apptbook", 1, false, PageKind::ApptBook,
         [](CCfgPage &page) { Find<QComboBox>(page, "priorityCombo")->setCurrentIndex(2); }},
        {"smssubscription", 1, false, PageKind::SMSSubscription,
         [](CCfgPage &page) { Click(page, "ignoreARSCheck"); }},
        {"accesscontrol", 1, false, PageKind::AccessControl,
         [](CCfgPage &page) { Click(page, "expAddrBkCheck"); }},
        {"gsmterminal", 1, false, PageKind::GSMTerminal,
         [](CCfgPage &page) { Type(page, "retriesEdit", "3"); }},
        {"agent", 2, false, PageKind::AgentSettings,
         [](CCfgPage &page) { Type(page, "agentNameEdit", "Desk2"); }},
        {"server", 3, false, PageKind::ServerSettings,
         [](CCfgPage &page) { Type(page, "validityEdit", "7"); }},
        {"httpsms", 1, true, PageKind::HTTPSMS,
         [](CCfgPage &page) {
             Type(page, "senderEdit", "Clinic");
             Click(page, "useTLSCheck");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case restores all settings files to their start-up contents, so the golden
        // comparison sees only this case's one change.
        for (const QString &name : SettingsFiles())
            m_folder.WriteFile(name, StartFile(name));
        // Turns the gateway on before start-up, so that this sheet holds the HTTP SMS page.
        if (c.http)
            WriteKey("General.ini", "HTTPSMS", "HasHTTPSMS", "1");
        Start(c.mode);
        if (c.page == PageKind::AccessControl) {
            // The password is changed from empty to "Secret" and 0 is expected back. The dialog's
            // answer is queued before the sheet opens, because selecting the access-control page
            // asks for it.
            ASSERT_EQ(CPasswordDlg::Store()->ChangePassword("", "Secret", 0), 0);
            GivePassword(m_driver, "Secret");
        }
        auto sheet = OpenSheet();
        CCfgPage *page = Select(*sheet, c.page);
        ASSERT_EQ(page, sheet->Page(c.page));
        c.change(*page);
        Click(*sheet, "okButton");
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        ExpectFilesAsGolden(c.name);
        // The sheet is released before Stop, so each case opens a fresh sheet on a fresh start-up.
        sheet.reset();
        Stop();
    }
}

TEST_F(ConfigSheetTest, AFileThatCannotBeWrittenIsNamedAndTheSheetStaysOpen)
{
    Start();
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::Scheduler);
    Click(*page, "showApptCheck");
    // As a full disk does: the file cannot be replaced.
    ASSERT_TRUE(QFile::remove(m_folder.File("Scheduler.ini")));
    ASSERT_TRUE(QDir(m_folder.Path()).mkdir("Scheduler.ini"));
    Click(*sheet, "okButton");
    EXPECT_TRUE(sheet->isVisible());
    // Exactly one critical message box appears, and it names the full path of the file that could
    // not be written.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text,
              "Error in writing to configuration file!\n" + m_folder.File("Scheduler.ini"));
    EXPECT_FALSE(Find<QCheckBox>(*page, "showApptCheck")->isChecked()) << "the value entered stays";
    // Apply stays enabled, because the Scheduler page still holds a change that was never stored.
    EXPECT_TRUE(Find<QPushButton>(*sheet, "applyButton")->isEnabled());

    // Once the disk has room again, OK writes it.
    ASSERT_TRUE(QDir(m_folder.Path()).rmdir("Scheduler.ini"));
    Click(*sheet, "okButton");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // "0" matches the cleared showApptCheck box, so the value entered before the failure is the
    // one finally written.
    EXPECT_EQ(Key("Scheduler.ini", "Calendar", "ShowAppt"), "0");
}
