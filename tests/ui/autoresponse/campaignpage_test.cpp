// The campaign page defines what votes count: an option lost, reordered or split on its way into
// the store makes votes count for the wrong option or for none, and a failed store reported as
// success loses the campaign without a word.
#include "arsuifixture.h"
#include "ui/autoresponse/campaignepage.h"
#include "ui/autoresponse/smsvoteresultdlg.h"
#include "ui/shell/mainsheet.h"
#include "ui/support/picture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// Helpers reach the page's widgets by object name and read the store through m_ars, so each test
// can compare what the form shows with what was actually stored.
class CampaignPageTest : public vexa::test::ArsUiTest
{
public:
    // Picks the row whose text equals name exactly. When no row matches, value(0) yields a null
    // pointer, so nothing is made current.
    static void Select(CCampaignePage &page, const QString &name)
    {
        auto *list = page.findChild<QListWidget *>("campaignList");
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
    }
    // Reads the option edits from 0 to OptionCount - 1 in order, blanks included, so a gap or a
    // shifted option changes the result.
    static QStringList Options(CCampaignePage &page)
    {
        QStringList options;
        for (int i = 0; i < CCampaignePage::OptionCount; ++i)
            options << page.OptionEdit(i)->text();
        return options;
    }
    static bool Enabled(CCampaignePage &page, const char *button)
    {
        return page.findChild<QPushButton *>(button)->isEnabled();
    }
    // Finds a stored campaign by exact name. When none matches it returns a default CCampaignInfo,
    // which the tests recognise by its empty CampaignName.
    CCampaignInfo Stored(const QString &name)
    {
        std::vector<CCampaignInfo> campaigns;
        m_ars->GetCampaignList(campaigns);
        for (const CCampaignInfo &campaign : campaigns)
            if (campaign.CampaignName == name)
                return campaign;
        return {};
    }
};

// Appends empty strings up to OptionCount, so an expected list can be compared whole with Options;
// a list already that long comes back unchanged.
QStringList Padded(QStringList options)
{
    while (options.size() < CCampaignePage::OptionCount)
        options << QString();
    return options;
}

} // namespace

// Options typed into edits 1, 4 and 8 must be stored as the first three, in order, with the gaps
// closed; the "  " in edit 8 is kept as typed rather than treated as empty.
TEST_F(CampaignPageTest, OptionsTypedWithGapsAreStoredClosedUpAndShownInTheFirstEdits)
{
    CCampaignePage page;
    page.show();
    // No campaign is selected yet, so there are no results to view.
    EXPECT_FALSE(Enabled(page, "viewResultButton"));
    EXPECT_FALSE(page.findChild<QPushButton *>("viewResultWithoutSlideButton")->isVisible());
    TypeInto(page, "nameEdit", "Best Dish");
    page.findChild<QPlainTextEdit *>("descriptionEdit")->setPlainText("Vote for the dish");
    page.OptionEdit(1)->setText("LAKSA");
    page.OptionEdit(4)->setText("SATAY");
    page.OptionEdit(8)->setText("  ");
    page.findChild<QCheckBox *>("latestVoteCheck")->setChecked(true);
    TypeInto(page, "maxVotesEdit", "3");
    ClickOn(page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "New Campaign Info added!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Campaign Info");
    // After a successful Add every option edit is blank, so Options equals OptionCount empty
    // strings.
    EXPECT_EQ(Options(page), Padded({})) << "Add clears the entries";

    const CCampaignInfo stored = Stored("Best Dish");
    // Three options are stored, not nine: the empty edits are dropped and the rest keep their
    // typed order.
    EXPECT_EQ(stored.Options, (QStringList{"LAKSA", "SATAY", "  "}));
    EXPECT_TRUE(stored.TakeOnlyLatest);
    EXPECT_EQ(stored.MaxVotesPerSMS, 3);
    EXPECT_EQ(stored.Description, "Vote for the dish");

    // Selecting the campaign loads its options into edits 0, 1 and 2, not into the edits they were
    // typed in. Add is disabled while a stored campaign is selected.
    Select(page, "Best Dish");
    EXPECT_EQ(Options(page), Padded({"LAKSA", "SATAY", "  "}));
    EXPECT_TRUE(Enabled(page, "viewResultButton"));
    EXPECT_FALSE(Enabled(page, "addButton"));
    // An empty join means CutButtons names no button on the page.
    EXPECT_EQ(vexa::test::CutButtons(page).join(" ").toStdString(), "")
        << "\"Add Campaign\" and the others whole";
    vexa::test::SavePicture(page, "arsui_campaign_page.png");
}

// The warning quotes the option that holds ";", nothing is stored, and the edit keeps its text so
// the user can correct it.
TEST_F(CampaignPageTest, AnOptionHoldingTheSeparatorIsRefusedByName)
{
    CCampaignePage page;
    TypeInto(page, "nameEdit", "Poll");
    page.OptionEdit(0)->setText("YES");
    page.OptionEdit(1)->setText("NO;MAYBE");
    ClickOn(page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding campaign info");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "The option \"NO;MAYBE\" cannot contain \";\"!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    std::vector<CCampaignInfo> campaigns;
    m_ars->GetCampaignList(campaigns);
    EXPECT_TRUE(campaigns.empty());
    EXPECT_EQ(page.OptionEdit(1)->text(), "NO;MAYBE") << "kept for correction";
}

TEST_F(CampaignPageTest, OnlyANameIsRequired)
{
    CCampaignInfo empty;
    QString error;
    // An empty name is refused with 0 and an error. "   " returns 1, so only a name of length zero
    // counts as missing.
    EXPECT_EQ(CCampaignePage::ValidateEntries(empty, error), 0);
    EXPECT_EQ(error, "Please enter a campaign name!");
    CCampaignInfo blanks;
    blanks.CampaignName = "   ";
    EXPECT_EQ(CCampaignePage::ValidateEntries(blanks, error), 1) << "blanks are a name";

    CCampaignePage page;
    TypeInto(page, "nameEdit", "No options");
    // With no options at all, both Add and Update still report success.
    ClickOn(page, "addButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().value(0), "New Campaign Info added!");
    Select(page, "No options");
    ClickOn(page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().value(1), "Campaign Info updated!");
}

// 22 stored options against 20 edits: Options must equal many.mid(0, 20), which has 20 entries.
// The label therefore reports 22, shows 20 and keeps 2.
TEST_F(CampaignPageTest, MoreThanTwentyStoredOptionsAreSaidAndUpdateKeepsThoseNotShown)
{
    QStringList many;
    for (int i = 1; i <= 22; ++i)
        many << QStringLiteral("O%1").arg(i);
    AddCampaign("Many", many);
    AddCampaign("Few", {"A"});
    CCampaignePage page;
    page.show();
    auto *more = page.findChild<QLabel *>("moreOptionsLabel");
    EXPECT_FALSE(more->isVisible());
    Select(page, "Many");
    EXPECT_EQ(Options(page), many.mid(0, 20));
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(
        more->text(),
        "This campaign has 22 options: the first 20 are shown, and Update keeps the other 2.");
    vexa::test::SavePicture(page, "arsui_campaign_more_options.png");
    page.OptionEdit(0)->setText("FIRST");
    ClickOn(page, "updateButton");
    // Update stores edit 0's new text, edits 1 to 19 unchanged, and then O21 and O22, which were
    // never shown: 22 entries in all.
    EXPECT_EQ(Stored("Many").Options, QStringList{"FIRST"} + many.mid(1));
    EXPECT_FALSE(more->isVisible()) << "the entries are cleared";

    // Another campaign selected, or all options cleared, carries none of them along.
    Select(page, "Many");
    // The hidden O21 and O22 belong to Many only. Selecting Few after Many must not carry them
    // over, so Few's update stores just "A".
    Select(page, "Few");
    EXPECT_FALSE(more->isVisible());
    ClickOn(page, "updateButton");
    EXPECT_EQ(Stored("Few").Options, QStringList{"A"});
    Select(page, "Many");
    // Clearing the options also drops the hidden ones, so this update stores an empty list.
    ClickOn(page, "clearOptionsButton");
    EXPECT_FALSE(more->isVisible());
    ClickOn(page, "updateButton");
    EXPECT_TRUE(Stored("Many").Options.isEmpty());
}

TEST_F(CampaignPageTest, AMaximumOutsideOneToAByteIsRefusedAndNothingStored)
{
    AddCampaign("Kept", {"A"}); // before the page, which reads the list when it is made
    CCampaignePage page;
    // "0" and "00" are zero, "300" is above 255 and "" is no number at all. Each must add exactly
    // one box, store nothing and leave the name edit as typed.
    for (const char *maximum : {"0", "300", "", "00"}) {
        SCOPED_TRACE(maximum);
        // Counting the boxes before each pass checks every value on its own.
        const size_t boxes = m_driver.MessageBoxes().size();
        TypeInto(page, "nameEdit", "Range");
        page.findChild<QLineEdit *>("maxVotesEdit")->setText(maximum);
        ClickOn(page, "addButton");
        ASSERT_EQ(m_driver.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Please enter an integer between 1 and 255.");
        EXPECT_EQ(Stored("Range").CampaignName, "") << "nothing stored";
        EXPECT_EQ(page.findChild<QLineEdit *>("nameEdit")->text(), "Range") << "entries stay";
    }
    Select(page, "Kept");
    page.findChild<QLineEdit *>("maxVotesEdit")->setText("0");
    ClickOn(page, "updateButton");
    // A refused update leaves Kept at its stored 1. Then 255, the upper bound, is accepted.
    EXPECT_EQ(Stored("Kept").MaxVotesPerSMS, 1) << "an update is refused too";
    page.findChild<QLineEdit *>("maxVotesEdit")->setText("255");
    ClickOn(page, "updateButton");
    EXPECT_EQ(Stored("Kept").MaxVotesPerSMS, 255);
}

TEST_F(CampaignPageTest, DeleteAsksAndClearingDropsTheSelection)
{
    AddCampaign("Gone", {"A"});
    CCampaignePage page;
    Select(page, "Gone");
    // The "Campaign deleted!" box is answered by its text. The question takes the default answer:
    // No on the first click, Yes on the second.
    m_driver.AnswerMessageBox("Campaign deleted!", QMessageBox::Ok);
    m_driver.SetDefaultAnswer(QMessageBox::No);
    ClickOn(page, "deleteButton");
    // Answering No keeps the campaign in the store.
    EXPECT_EQ(Stored("Gone").CampaignName, "Gone");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Are you sure to delete this campaign?");
    m_driver.SetDefaultAnswer(QMessageBox::Yes);
    ClickOn(page, "deleteButton");
    EXPECT_EQ(Stored("Gone").CampaignName, "");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Campaign deleted!");
    EXPECT_FALSE(Enabled(page, "viewResultButton"));
    // After a deletion no row stays selected, so results cannot be viewed for the removed
    // campaign.
    EXPECT_TRUE(page.findChild<QListWidget *>("campaignList")->selectedItems().isEmpty());
}

TEST_F(CampaignPageTest, AFailedStoreIsReportedAndTheEntriesStay)
{
    CCampaignePage page;
    TypeInto(page, "nameEdit", "Lost");
    page.OptionEdit(0)->setText("A");
    // With the data source broken the store fails. The page must not show the success text, must
    // say the add failed, and must keep the name and the option.
    BreakMainDataSource();
    ClickOn(page, "addButton");
    EXPECT_FALSE(m_driver.MessageBoxTexts().contains("New Campaign Info added!"));
    EXPECT_TRUE(m_driver.MessageBoxTexts().join('\n').contains("The campaign could not be added"));
    EXPECT_EQ(page.findChild<QLineEdit *>("nameEdit")->text(), "Lost");
    EXPECT_EQ(page.OptionEdit(0)->text(), "A");
}

TEST_F(CampaignPageTest, ViewResultShowsTheNameAndDescriptionAsTyped)
{
    AddCampaign("Saved name", {"A"});
    CCampaignePage page;
    Select(page, "Saved name");
    TypeInto(page, "nameEdit", "Saved name edited");
    page.findChild<QPlainTextEdit *>("descriptionEdit")->setPlainText("Typed, not saved");
    // The handler is registered before the click that opens the dialog. The dialog must receive
    // the edited name and the unsaved description, not the stored ones; reject closes it.
    m_driver.OnNextDialog<CSMSVoteResultDlg>([](CSMSVoteResultDlg &result) {
        EXPECT_EQ(result.findChild<QPlainTextEdit *>("descriptionEdit")->toPlainText(),
                  "Typed, not saved");
        EXPECT_EQ(result.MakeReportInput().campaignName, "Saved name edited");
        result.reject();
    });
    ClickOn(page, "viewResultButton");
}

TEST_F(CampaignPageTest, TheRuleAndCampaignPagesJoinTheMainSheet)
{
    CMainSheet sheet(CResourceHandler::Standalone, StandardMainSheetPages());
    QStringList tabs;
    for (int i = 0; i < sheet.count(); ++i)
        tabs << sheet.tabText(i);
    // The pages are found by tab title rather than by position, then checked by type; indexOf
    // gives -1 for a missing title.
    const int rules = int(tabs.indexOf("Auto Response System"));
    const int campaigns = int(tabs.indexOf("Campaign Manager"));
    // Both ASSERT_GE lines stop the test before sheet.widget(-1) could be used.
    ASSERT_GE(rules, 0);
    ASSERT_GE(campaigns, 0);
    EXPECT_TRUE(qobject_cast<CAutoResponsePage *>(sheet.widget(rules)));
    EXPECT_TRUE(qobject_cast<CCampaignePage *>(sheet.widget(campaigns)));
}
