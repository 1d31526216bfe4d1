// A label or a list drawn narrower than its text hides what it says: "Customized your own
// application title (take effect after restart" and "Normal Text via mode". Every page of the
// configuration sheet, and every window that offers the message types, shows each label, check
// box, radio button and list entry whole at the size it opens with, in the font the screen draws
// with (DejaVu Sans 9 points on Debian).
#include "ui/autoresponse/selectwinnerdlg.h"
#include "ui/autoresponse/sendsmstoalldlg.h"
#include "ui/autoresponse/voucherdlg.h"
#include "ui/config/configfixture.h"
#include "ui/messaging/replysenderdlg.h"
#include "ui/messaging/sendsmsdlg.h"
#include "ui/scheduling/apptbkdlg.h"
#include "ui/shell/passworddlg.h"
#include "ui/support/picture.h"
#include "ui/support/wholetext.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <functional>
#include <memory>

using vexa::ui::config::PageKind;

namespace {

class WholeLabelsTest : public vexa::test::ConfigTest
{
protected:
    void SetUp() override
    {
        WriteKey("General.ini", "HTTPSMS", "HasHTTPSMS", "1"); // all five message types
        Start();
    }
};

TEST_F(WholeLabelsTest, EveryConfigurationPageShowsItsTextsWhole)
{
    // The access control page asks for the program's password.
    m_driver.OnNextDialog<CPasswordDlg>([](CPasswordDlg &login) {
        vexa::test::TypeInto(login, "passwordEdit", "secret");
        vexa::test::ClickOn(login, "okButton");
    });
    const std::unique_ptr<CConfigSheet> sheet = OpenSheet();
    const QString title = "Customized your own application title (take effect after restart of "
                          "app) : ";
    bool titleShown = false;
    for (CCfgPage *page : sheet->Pages()) {
        SCOPED_TRACE(page->Caption().toStdString());
        ASSERT_EQ(Select(*sheet, page->Kind()), page);
        EXPECT_EQ(vexa::test::CutTexts(*sheet).join(" | ").toStdString(), "");
        for (const QLabel *label : page->findChildren<QLabel *>())
            titleShown = titleShown || label->text() == title;
    }
    EXPECT_TRUE(titleShown);
    Select(*sheet, PageKind::General);
    vexa::test::SavePicture(*sheet, "configuration-general-whole.png");
}

TEST_F(WholeLabelsTest, EveryMessageTypeListShowsItsEntriesWhole)
{
    const struct
    {
        const char *picture;
        std::function<std::unique_ptr<QWidget>()> open;
    } cases[] = {
        {"send-sms-whole.png", [] { return std::make_unique<CSendSMSDlg>(); }},
        {"reply-sender-whole.png", [] { return std::make_unique<CReplySenderDlg>(); }},
        {"send-sms-to-all-whole.png", [] { return std::make_unique<CSendSMSToAllDlg>(); }},
        {"select-winner-whole.png", [] { return std::make_unique<CSelectWinnerDlg>(); }},
        {"e-voucher-whole.png", [] { return std::make_unique<CVoucherDlg>(); }},
        {"appointment-book-whole.png", [] { return std::make_unique<CApptBkDlg>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        QApplication::processEvents(); // the lists filled on show lay the window out again
        int typeLists = 0;
        for (const QComboBox *list : window->findChildren<QComboBox *>())
            if (list->itemText(0) == "Normal Text via modem" && list->count() == 5)
                ++typeLists;
        EXPECT_GE(typeLists, 1);
        EXPECT_EQ(vexa::test::CutTexts(*window).join(" | ").toStdString(), "");
        vexa::test::SavePicture(*window, c.picture);
    }
}

} // namespace
