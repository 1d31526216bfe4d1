// The sheet as a user reaches it: from the Tools menu and from its toolbar button, in every
// mode, with every page and group node clicked through. Run under xvfb-run, it leaves a picture
// of each page beside the test program.
#include "configfixture.h"

#include "ui/shell/mainframe.h"
#include "ui/shell/passworddlg.h"
#include "ui/support/faketray.h"
#include "ui/support/picture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using vexa::test::ConfigTest;
using vexa::ui::config::PageKind;

namespace {

using ConfigWindowTest = ConfigTest;

// Lowercases the caption and turns "::" and spaces into dashes, e.g. "Device::GSM Terminal" gives
// "config-device-gsm-terminal.png".
QString PictureName(const QString &caption)
{
    QString name = caption.toLower();
    name.replace("::", "-").replace(' ', '-');
    return "config-" + name + ".png";
}

} // namespace

TEST_F(ConfigWindowTest, ReachedFromTheToolsMenuAndTheToolbar)
{
    Start();
    vexa::test::FakeTray tray;
    CMainFrame frame(CResourceHandler::Standalone, tray, {});
    frame.show();
    QAction *command = frame.findChild<QAction *>("actionConfigurationSettings");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "Configuration Settings");
    EXPECT_EQ(command->statusTip(), "View/Change Configuration Settings");
    EXPECT_EQ(command->toolTip(), "Configuration Settings");
    EXPECT_TRUE(frame.findChild<QMenu *>("menuTools")->actions().contains(command));
    auto *toolBar = frame.findChild<QToolBar *>("toolBar");
    ASSERT_TRUE(toolBar->actions().contains(command));
    // The toolbar's order: Configuration Settings, Delete SIM card messages, About.
    QStringList buttons;
    for (const QAction *action : toolBar->actions())
        if (!action->isSeparator())
            buttons << action->text();
    // Separators are left out of the list, so this checks that Delete SIM card messages comes
    // directly after Configuration Settings.
    EXPECT_EQ(buttons.mid(buttons.indexOf("Configuration Settings"), 2),
              QStringList({"Configuration Settings", "Delete SIM card messages"}));

    int opened = 0;
    // Counts the sheets that open. Each must be modal and titled "Configuration Settings", and
    // rejecting it closes it without writing.
    const auto closeIt = [&opened](CConfigSheet &sheet) {
        ++opened;
        EXPECT_EQ(sheet.windowTitle(), "Configuration Settings");
        EXPECT_TRUE(sheet.isModal());
        sheet.reject();
    };
    // A handler is queued before each trigger, one for the menu command and one for the toolbar
    // button, so the count of 2 shows each path opened one sheet.
    m_driver.OnNextDialog<CConfigSheet>(closeIt);
    command->trigger();
    m_driver.OnNextDialog<CConfigSheet>(closeIt);
    auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(command));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(opened, 2);
}

TEST_F(ConfigWindowTest, ClickThroughEveryPageInEachMode)
{
    // Kept across all six runs, so each page is pictured once even though the Basic pages appear
    // in every mode.
    QSet<QString> pictured;
    for (int mode : {1, 2, 3})
        for (bool http : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " gateway " << http);
            // The gateway flag is written before Start, so the sheet built in this run holds or
            // lacks the HTTP SMS page.
            WriteKey("General.ini", "HTTPSMS", "HasHTTPSMS", http ? "1" : "0");
            Start(mode);
            // A snapshot of the settings files, compared after Cancel to show that clicking
            // through writes nothing.
            const auto before = Files();
            vexa::test::FakeTray tray;
            CMainFrame frame(mode, tray, {});
            QStringList visited;
            m_driver.OnNextDialog<CConfigSheet>([&](CConfigSheet &sheet) {
                sheet.resize(700, 640);
                for (QTreeWidgetItemIterator it(sheet.Tree()); *it; ++it) {
                    QTreeWidgetItem *item = *it;
                    sheet.Tree()->setCurrentItem(item);
                    CCfgPage *page = sheet.CurrentPage();
                    // Top-level items are group nodes, which show no page.
                    if (!item->parent()) {
                        EXPECT_EQ(page, nullptr) << item->text(0).toStdString();
                        continue;
                    }
                    ASSERT_TRUE(page) << item->text(0).toStdString();
                    EXPECT_TRUE(page->isVisible());
                    EXPECT_EQ(sheet.findChild<QLabel *>("pageCaption")->text(), item->text(0));
                    visited << page->Caption();
                    if (!pictured.contains(page->Caption())) {
                        pictured.insert(page->Caption());
                        vexa::test::SavePicture(sheet, PictureName(page->Caption()));
                    }
                }
                // Selects the Basic group node again, so the group-node picture shows the "select
                // a sub-page" text.
                sheet.Tree()->setCurrentItem(sheet.NodeItem("Basic"));
                if (!pictured.contains("node")) {
                    pictured.insert("node");
                    vexa::test::SavePicture(sheet, "config-group-node.png");
                }
                vexa::test::ClickOn(sheet, "cancelButton");
            });
            // The access-control page asks for the password each time it is selected.
            m_driver.OnNextDialog<CPasswordDlg>(
                [](CPasswordDlg &login) { vexa::test::ClickOn(login, "okButton"); });
            frame.findChild<QAction *>("actionConfigurationSettings")->trigger();
            QStringList expected;
            for (PageKind kind : vexa::ui::config::SheetPages(mode, http))
                expected << vexa::ui::config::PageCaption(kind);
            // Both lists are sorted because the tree groups pages by node, which can differ from
            // SheetPages' order.
            visited.sort();
            expected.sort();
            EXPECT_EQ(visited, expected);
            EXPECT_TRUE(Files() == before) << "Cancel writes nothing";
            Stop();
            // Restores the settings files for the next mode and gateway combination.
            for (const QString &name : SettingsFiles())
                m_folder.WriteFile(name, StartFile(name));
        }
    // The eleven pages are the seven Basic pages plus GSM Terminal, HTTP SMS, Agent Settings and
    // Server Settings; "node" is the twelfth entry.
    EXPECT_EQ(pictured.size(), 12) << "eleven pages and a group node";
}
