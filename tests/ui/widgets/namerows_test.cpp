// A Nordic or German shop reads its contacts' names in lists: "Örjan Ödman" must not read "Orjan
// Odman". The fonts Debian draws with put the dots of "Ö" and the ring of "Å" above their ascent
// (DejaVu Sans, the default, and Liberation Sans, which stands in for Arial; CI installs both,
// fonts-dejavu-core and fonts-liberation), so a row as tall as the font's line cuts them off.
// Each list of names, and each list or grid that sets its own row height, is judged by its
// pixels in both fonts: the name drawn whole, inside its row.
#include "addressbook/addressbookmanager.h"
#include "addressbook/user.h"
#include "ui/addressbook/addrbkuifixture.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/contactfieldgrid.h"
#include "ui/addressbook/contacttablemodel.h"
#include "ui/addressbook/importaddrbookdlg.h"
#include "ui/addressbook/importfile.h"
#include "ui/addressbook/importreportdlg.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/addressbook/usergrppage.h"
#include "ui/addressbook/userpage.h"
#include "ui/messaging/inboxviewdlg.h"
#include "ui/messaging/messagingfixture.h"
#include "ui/scheduling/schedulercalendardlg.h"
#include "ui/support/picture.h"
#include "ui/support/wholetext.h"
#include "ui/tools/itemgrid.h"
#include "ui/widgets/mychecklistbox.h"
#include "ui/widgets/sortlistctrl.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace {

// The fonts CI installs, at the program's usual size.
const char *const Fonts[] = {"DejaVu Sans", "Liberation Sans"};

// The application's font for the windows made while it lives.
class ApplicationFont
{
public:
    explicit ApplicationFont(const char *family) : m_before(QApplication::font())
    {
        QApplication::setFont(QFont(QString::fromLatin1(family), 9));
    }
    ~ApplicationFont() { QApplication::setFont(m_before); }

private:
    QFont m_before;
};

QString FileName(const QString &text)
{
    return text.toLower().replace(' ', '-');
}

// One list under test: the window that shows it, the list, the cell, and how the window's own
// code puts a text there.
struct ShownList
{
    std::unique_ptr<QWidget> window;
    QAbstractItemView *view = nullptr;
    int row = 0;
    int column = 0;
    std::function<void(const QString &)> show;
};

class NameRowsTest : public vexa::test::AddrBkUiTest
{
protected:
    static ShownList Open(std::unique_ptr<QWidget> window, QSize size)
    {
        window->resize(size);
        window->show();
        ShownList shown;
        shown.window = std::move(window);
        return shown;
    }
    static CUser Named(const QString &name)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        return contact;
    }
};

TEST_F(NameRowsTest, EveryListOfNamesDrawsTheMarksOverCapitals)
{
    Add("Åsa Åberg");
    AddGroup("Ängelholm");
    const struct
    {
        const char *list;
        std::function<ShownList()> open;
    } cases[] = {
        {"Contact Group member list",
         [] {
             auto page = std::make_unique<CUserGrpPage>();
             CContactCheckList *members = page->m_memberList;
             ShownList shown = Open(std::move(page), {900, 560});
             static_cast<CUserGrpPage *>(shown.window.get())->OnSetActive();
             shown.view = members;
             shown.show = [members](const QString &text) { members->Fill({{text, 1}}); };
             return shown;
         }},
        {"Select Recipients contact list",
         [] {
             ShownList shown = Open(std::make_unique<CRecipientDlg>(), {640, 420});
             CContactCheckList *contacts
                 = static_cast<CRecipientDlg &>(*shown.window).m_contactList;
             shown.view = contacts;
             shown.show = [contacts](const QString &text) { contacts->Fill({{text, 1}}); };
             return shown;
         }},
        {"Select Recipients group list",
         [] {
             ShownList shown = Open(std::make_unique<CRecipientDlg>(), {640, 420});
             CMyCheckListBox *groups = static_cast<CRecipientDlg &>(*shown.window).m_groupList;
             shown.view = groups;
             shown.show = [groups](const QString &text) { groups->item(0)->setText(text); };
             return shown;
         }},
        {"Import Result passed list",
         [] {
             auto report = std::make_unique<CImportReportDlg>();
             report->SetPassedContacts({Named("Åsa Åberg")});
             ShownList shown = Open(std::move(report), {620, 360});
             auto *passed = shown.window->findChild<QListView *>("passedList");
             shown.view = passed;
             shown.show = [passed](const QString &text) {
                 passed->model()->setData(passed->model()->index(0, 0), text);
             };
             return shown;
         }},
        // Lists and grids with a row height of their own.
        {"Advanced selection result list",
         [] {
             ShownList shown = Open(std::make_unique<CAdvSelectDlg>(), {760, 520});
             auto *results = shown.window->findChild<CSortListCtrl *>("resultList");
             auto *contacts = static_cast<vexa::ui::ContactTableModel *>(
                 static_cast<QSortFilterProxyModel *>(results->model())->sourceModel());
             shown.view = results;
             shown.show = [contacts](const QString &text) { contacts->Fill({Named(text)}); };
             return shown;
         }},
        {"Contact page field grid",
         [] {
             auto page = std::make_unique<CUserPage>();
             CContactFieldGrid *fields = page->m_fieldGrid;
             ShownList shown = Open(std::move(page), {900, 560});
             static_cast<CUserPage *>(shown.window.get())->OnSetActive();
             shown.view = fields;
             shown.column = 1;
             shown.show = [fields](const QString &text) { fields->SetValueText(0, text); };
             return shown;
         }},
        {"Scheduler Calendar week grid",
         [] {
             ShownList shown = Open(std::make_unique<CSchedulerCalendarDlg>(), {1200, 700});
             auto *week = shown.window->findChild<QTableWidget *>("weekGrid");
             shown.view = week;
             shown.row = 1; // 00:00-01:00, a night row
             shown.column = 1;
             shown.show = [week](const QString &text) { week->item(1, 1)->setText(text); };
             return shown;
         }},
        {"Tools item grid",
         [] {
             auto grid = std::make_unique<QTableWidget>();
             vexa::ui::SetUpItemGrid(*grid, {"Type", "Description"}, {100, 380}, 3);
             QTableWidget *items = grid.get();
             ShownList shown = Open(std::move(grid), {520, 200});
             shown.view = items;
             shown.row = 1;
             shown.column = 1;
             shown.show = [items](const QString &text) { items->item(1, 1)->setText(text); };
             return shown;
         }},
    };
    for (const char *font : Fonts) {
        const ApplicationFont applied(font);
        const bool first = font == Fonts[0];
        for (const auto &c : cases) {
            SCOPED_TRACE(QString("%1 in %2").arg(c.list, font).toStdString());
            ShownList shown = c.open();
            ASSERT_TRUE(shown.view);
            EXPECT_TRUE(
                vexa::test::DrawsNameWhole(*shown.view, shown.row, shown.column, shown.show));
            shown.show(QStringLiteral("Örjan Ödman"));
            shown.view->horizontalScrollBar()->setValue(0); // as it opened
            if (first)
                vexa::test::SavePicture(*shown.window, "names-" + FileName(c.list) + ".png");
        }
    }
}

// The import preview wraps a cell's text at its column's width: an address over two lines keeps
// the dots of its "Ö" and the ring of its "Å" on its first line, and its second line whole.
TEST_F(NameRowsTest, TheImportPreviewDrawsItsWrappedCellsWhole)
{
    m_folder.WriteFile(
        "contacts.txt",
        QStringLiteral("Örjan Ödman\t0701234567\tÖstra Storgatan 12, 222 22 Malmö\r\n"
                       "Åsa Åberg\t0702345678\tÅkervägen 3, 184 50 Åkersberga\r\n")
            .toUtf8());
    Engine().SetDefImportDelimeter(vexa::ui::ImportTab);
    for (const char *font : Fonts) {
        SCOPED_TRACE(font);
        const ApplicationFont applied(font);
        CImportAddrBookDlg dialog;
        dialog.SetFileName(m_folder.File("contacts.txt"));
        ASSERT_TRUE(dialog.LoadFile());
        dialog.show();
        auto *preview = dialog.findChild<QTableView *>("previewGrid");
        ASSERT_EQ(preview->model()->index(1, 2).data().toString(),
                  "Östra Storgatan 12, 222 22 Malmö");
        for (int row : {1, 2})
            for (int column : {0, 2})
                EXPECT_TRUE(vexa::test::DrawsCellWhole(*preview, row, column))
                    << "row " << row << ", column " << column;
        if (font == Fonts[0])
            vexa::test::SavePicture(dialog, "names-import-preview.png");
    }
}

// The in-box view draws messages in a large Times New Roman (Liberation Serif on Debian), in
// rows of a height of their own.
using InBoxNameRowsTest = vexa::test::MessagingUiFixture;

TEST_F(InBoxNameRowsTest, TheInBoxViewDrawsTheMarksOverCapitals)
{
    CInBoxViewDlg view;
    view.show();
    int second = 0;
    // Each text arrives as a newer message: the top row.
    const auto arrive = [&](const QString &text) {
        AddRecord(CTransactionManager::Incoming, -1, text, "5550001", 1, "",
                  At(10, 9, 0, ++second));
        view.Rebuild();
    };
    EXPECT_TRUE(vexa::test::DrawsNameWhole(*view.Grid(), 0, 1, arrive));
}

} // namespace
