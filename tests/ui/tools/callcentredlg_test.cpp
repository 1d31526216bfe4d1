// The survey dialog is where the call centre defines whom to text. A refused form must change
// nothing and say why, a success message must mean the engine stored it, and selecting a survey
// must load that survey, whatever order the list shows them in.
#include "platform/database.h"
#include "surveydeskfixture.h"
#include "ui/shell/mainframe.h"
#include "ui/support/faketray.h"
#include "ui/support/picture.h"
#include "ui/tools/callcentredlg.h"
#include "ui/tools/smslogdlg.h"
#include "ui/tools/surveyconfigdlg.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/sortlistctrl.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// Fixture for the survey dialog. Each test opens one dialog and reads its widgets by object name.
class CallCentreDlgTest : public SurveyDeskTest
{
protected:
    void Open()
    {
        // Each call replaces any earlier dialog, so a second Open starts from a fresh form.
        m_dialog = std::make_unique<CCallCentreDlg>();
        m_dialog->show();
    }
    template <class T = QWidget> T *Child(const QString &name) const
    {
        T *child = m_dialog->findChild<T *>(name);
        // A missing widget is reported with its name, but null is still returned.
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // Which of Add, Delete, Update, Clear and SMS Log can be pressed, e.g. "A--C-".
    QString Buttons() const
    {
        QString state;
        // The letters are Add, Delete, Update, Clear and SMS Log, in that order.
        for (const auto &[name, letter] :
             {std::pair{"addButton", 'A'}, std::pair{"deleteButton", 'D'},
              std::pair{"updateButton", 'U'}, std::pair{"clearButton", 'C'},
              std::pair{"smsLogButton", 'L'}})
            state += Child<QPushButton>(name)->isEnabled() ? QChar(letter) : QChar('-');
        return state;
    }
    QStringList Listed() const
    {
        // The names are returned in the order the list shows them, not the order they were added.
        QStringList names;
        auto *list = Child<QListWidget>("surveyList");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    void Select(const QString &name)
    {
        auto *list = Child<QListWidget>("surveyList");
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        // Making an entry current is what loads that survey into the form.
        list->setCurrentItem(found.front());
    }
    void Type(const QString &name, const QString &text) { TypeInto(*m_dialog, name, text); }
    // The message is set directly on the edit, which also updates the character counter.
    void TypeMessage(const QString &text) { Child<CExtEdit>("smsMessageEdit")->setPlainText(text); }
    // The window pickers' enabled state, "F-" per window: From and To.
    QString WindowPickers() const
    {
        QString state;
        // Seven windows, each written as two characters and separated by spaces, e.g. "FT -- -- FT
        // -- -- --" when windows 1 and 4 are on.
        for (int n = 1; n <= 7; ++n)
            state += QString(Child<QDateTimeEdit>(QString("fromEdit%1").arg(n))->isEnabled() ? "F"
                                                                                             : "-")
                     + (Child<QDateTimeEdit>(QString("toEdit%1").arg(n))->isEnabled() ? "T" : "-")
                     + " ";
        return state.trimmed();
    }

    std::unique_ptr<CCallCentreDlg> m_dialog;
};

TEST_F(CallCentreDlgTest, OpensInAddModeWithEveryPickerOff)
{
    Add("Service", "How did we do?");
    Open();
    EXPECT_EQ(m_dialog->windowTitle(), "Call Centre Survey");
    EXPECT_EQ(Buttons(), "A--C-");
    EXPECT_EQ(Listed(), QStringList{"Service"});
    EXPECT_EQ(Child<QComboBox>("statusCombo")->currentText(), "Active");
    EXPECT_EQ(Child<QComboBox>("sendOutCombo")->currentText(), "Immediately");
    EXPECT_EQ(Child<QComboBox>("weekdayCombo5")->currentText(), "No selection");
    // The weekday list has eight entries: "No selection" at index 0, then the days through
    // Saturday at index 7.
    EXPECT_EQ(Child<QComboBox>("weekdayCombo5")->count(), 8);
    EXPECT_EQ(Child<QComboBox>("weekdayCombo5")->itemText(7), "Saturday");
    EXPECT_FALSE(Child<QDateTimeEdit>("sendOutTimeEdit")->isEnabled());
    EXPECT_EQ(Child<QDateTimeEdit>("sendOutTimeEdit")->displayFormat(), "HH:mm");
    EXPECT_EQ(Child<QDateTimeEdit>("toEdit7")->displayFormat(), "HH:mm");
    EXPECT_FALSE(Child<QGroupBox>("dateRangeGroup")->isChecked());
    EXPECT_FALSE(Child<QDateTimeEdit>("startDateEdit")->isEnabled());
    // No weekday is chosen, so every From and To picker is off.
    EXPECT_EQ(WindowPickers(), "-- -- -- -- -- -- --");
    EXPECT_EQ(Child<QLineEdit>("callDurationEdit")->text(), "0");
    EXPECT_EQ(Child<QLabel>("counterLabel")->text(), "[0 characters]");
    EXPECT_FALSE(Child<QPushButton>("testButton")->isVisible()) << "the hidden Test button";
    EXPECT_TRUE(Child<QPushButton>("logTodayButton")->isVisible());
    EXPECT_EQ(Child<QPushButton>("logTodayButton")->text(), "Log today's records (Do not press)");

    TypeMessage("Hello");
    EXPECT_EQ(Child<QLabel>("counterLabel")->text(), "[5 characters]");
    // Any send-out mode other than the first enables the send-out time.
    Child<QComboBox>("sendOutCombo")->setCurrentIndex(1);
    EXPECT_TRUE(Child<QDateTimeEdit>("sendOutTimeEdit")->isEnabled());
    Child<QGroupBox>("dateRangeGroup")->setChecked(true);
    EXPECT_TRUE(Child<QDateTimeEdit>("endDateEdit")->isEnabled());
    vexa::test::SavePicture(*m_dialog, "call-centre-survey.png");
}

TEST_F(CallCentreDlgTest, TheFormIsRefusedInOrderAndZeroDurationIsAccepted)
{
    Open();
    // Each press of Add meets the next refusal: name, then message, then a negative duration.
    const auto add = [&] { ClickOn(*m_dialog, "addButton"); };
    add();
    Type("surveyNameEdit", "Service");
    add();
    TypeMessage("How did we do?");
    Type("callDurationEdit", "-1");
    add();
    // After three refusals nothing is stored.
    EXPECT_TRUE(Surveys().empty());
    Type("callDurationEdit", "0");
    Type("sampleSizeEdit", "5");
    add();

    const std::vector<vexa::test::SeenMessageBox> &seen = m_driver.MessageBoxes();
    ASSERT_EQ(seen.size(), 4u);
    const QStringList texts{"Survey name cannot be empty!", "Survey message cannot be empty!",
                            "Call duration must be a positive number!"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[size_t(i)].text, texts[i]);
        EXPECT_EQ(seen[size_t(i)].caption, "Add Survey Info Error");
        EXPECT_EQ(seen[size_t(i)].icon, QMessageBox::Warning);
    }
    EXPECT_EQ(seen[3].text, "Survey Information added successfully!");
    EXPECT_EQ(seen[3].caption, "Add Survey Info");
    EXPECT_EQ(seen[3].icon, QMessageBox::Information);
    ASSERT_EQ(Surveys().size(), 1u);
    // A duration of zero is accepted and stored as 0.
    EXPECT_EQ(Surveys()[0].CallDuration, 0);
    EXPECT_EQ(Surveys()[0].SampleSize, 5);
    EXPECT_EQ(Listed(), QStringList{"Service"});
    // After a successful add the form is cleared and back in add mode.
    EXPECT_EQ(Buttons(), "A--C-") << "cleared after the add";
    EXPECT_TRUE(Child<QLineEdit>("surveyNameEdit")->text().isEmpty());
}

TEST_F(CallCentreDlgTest, ASampleOfNothingIsStoredAsTheDefault)
{
    Engine().SetSampleSize(15);
    Open();
    Type("surveyNameEdit", "Service");
    TypeMessage("How did we do?");
    Type("callDurationEdit", "30");
    Type("sampleSizeEdit", "0");
    ClickOn(*m_dialog, "addButton");
    ASSERT_EQ(Surveys().size(), 1u);
    // A sample size of 0 is stored as the engine's default, here 15.
    EXPECT_EQ(Surveys()[0].SampleSize, 15);
}

// A whole-number field holding text used to save the numbers read before it with the old values
// of the rest; now nothing is saved.
TEST_F(CallCentreDlgTest, ANumberFieldHoldingTextSavesNothing)
{
    const qint32 id = Add("Service", "Old text", [](CCCSurveyInfo &s) { s.CallDuration = 40; });
    Open();
    Select("Service");
    TypeMessage("New text");
    Type("callDurationEdit", "45");
    Type("sampleSizeEdit", "lots");
    ClickOn(*m_dialog, "updateButton");
    // The text in the sample size refuses the whole update, so the new message and the duration 45
    // are not stored.
    ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"Please enter an integer."});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Update Survey Info Error");
    CCCSurveyInfo stored;
    ASSERT_EQ(Engine().GetSurvey(id, stored), 1);
    EXPECT_EQ(stored.CCSurveyMsg, "Old text");
    EXPECT_EQ(stored.CallDuration, 40);
    EXPECT_EQ(Child<QLineEdit>("sampleSizeEdit")->text(), "lots") << "the form keeps its content";

    Open();
    Type("surveyNameEdit", "Other");
    TypeMessage("Hi");
    Type("callDurationEdit", "");
    ClickOn(*m_dialog, "addButton");
    // A blank duration is refused just like text.
    EXPECT_EQ(Surveys().size(), 1u) << "an empty number field is no number either";
}

TEST_F(CallCentreDlgTest, TwoSurveysAreListedAlphabeticallyAndEachLoadsItself)
{
    const qint32 zeta = Add("Zeta", "Zeta text", [](CCCSurveyInfo &s) {
        s.CallDuration = 90;
        s.AgentID = "101,102";
        s.SplitID = "7";
        s.SampleSize = 3;
        s.Status = CCCSurveyInfo::Suspend;
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.SendOutTime = QDateTime(QDate(2026, 3, 1), QTime(18, 45));
        s.SetStartEndDate = true;
        s.StartDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        s.EndDate = QDateTime(QDate(2026, 4, 30), QTime(23, 0));
        s.TimeMode[0] = 2;
        s.TimeFrom[0] = QDateTime(QDate(2026, 3, 1), QTime(9, 15));
        s.TimeTo[0] = QDateTime(QDate(2026, 3, 1), QTime(12, 30));
        s.TimeMode[3] = 6;
    });
    // Alpha is added after Zeta but listed first.
    Add("Alpha", "Alpha text");
    Open();
    EXPECT_EQ(Listed(), QStringList({"Alpha", "Zeta"}));

    Select("Zeta");
    // With a survey selected, Add is off and Delete, Update, Clear and SMS Log are on.
    EXPECT_EQ(Buttons(), "-DUCL");
    EXPECT_EQ(Child<QLineEdit>("surveyNameEdit")->text(), "Zeta");
    EXPECT_EQ(Child<CExtEdit>("smsMessageEdit")->toPlainText(), "Zeta text");
    // "Zeta text" has nine characters.
    EXPECT_EQ(Child<QLabel>("counterLabel")->text(), "[9 characters]");
    EXPECT_EQ(Child<QLineEdit>("callDurationEdit")->text(), "90");
    EXPECT_EQ(Child<QLineEdit>("agentIDEdit")->text(), "101,102");
    EXPECT_EQ(Child<QLineEdit>("splitIDEdit")->text(), "7");
    EXPECT_EQ(Child<QLineEdit>("sampleSizeEdit")->text(), "3");
    EXPECT_EQ(Child<QComboBox>("statusCombo")->currentText(), "Suspend");
    EXPECT_EQ(Child<QComboBox>("sendOutCombo")->currentText(), "After selected timing");
    EXPECT_TRUE(Child<QDateTimeEdit>("sendOutTimeEdit")->isEnabled());
    EXPECT_EQ(Child<QDateTimeEdit>("sendOutTimeEdit")->time(), QTime(18, 45));
    EXPECT_TRUE(Child<QGroupBox>("dateRangeGroup")->isChecked());
    EXPECT_EQ(Child<QDateTimeEdit>("endDateEdit")->date(), QDate(2026, 4, 30));
    // The combo index equals the stored weekday mode. Mode 2 is Monday and mode 6 is Friday, which
    // is why window 4 shows Friday.
    EXPECT_EQ(Child<QComboBox>("weekdayCombo1")->currentText(), "Monday");
    EXPECT_EQ(Child<QDateTimeEdit>("toEdit1")->time(), QTime(12, 30));
    EXPECT_EQ(Child<QComboBox>("weekdayCombo4")->currentText(), "Friday");
    EXPECT_EQ(WindowPickers(), "FT -- -- FT -- -- --");
    vexa::test::SavePicture(*m_dialog, "call-centre-survey-selected.png");

    Select("Alpha");
    EXPECT_EQ(Child<CExtEdit>("smsMessageEdit")->toPlainText(), "Alpha text");
    EXPECT_EQ(Child<QComboBox>("sendOutCombo")->currentText(), "Immediately");
    EXPECT_FALSE(Child<QDateTimeEdit>("sendOutTimeEdit")->isEnabled());
    EXPECT_FALSE(Child<QGroupBox>("dateRangeGroup")->isChecked());
    EXPECT_EQ(WindowPickers(), "-- -- -- -- -- -- --");
    // Index 4 picks a weekday, which turns on window 3's pickers.
    Child<QComboBox>("weekdayCombo3")->setCurrentIndex(4);
    EXPECT_EQ(WindowPickers(), "-- -- FT -- -- -- --") << "a weekday enables its window";

    // The update goes to the survey selected, whose ID travels with its entry.
    Select("Zeta");
    TypeMessage("Zeta new");
    ClickOn(*m_dialog, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Survey Information updated successfully!"});
    CCCSurveyInfo stored;
    ASSERT_EQ(Engine().GetSurvey(zeta, stored), 1);
    EXPECT_EQ(stored.CCSurveyMsg, "Zeta new");
    EXPECT_EQ(stored.TimeFrom[0].time(), QTime(9, 15));
    EXPECT_EQ(stored.TimeMode[3], 6);
    // After the update the form returns to add mode.
    EXPECT_EQ(Buttons(), "A--C-");
}

TEST_F(CallCentreDlgTest, SuccessIsShownOnlyWhenTheEngineStoredTheChange)
{
    Add("Service", "Text");
    Open();
    // The survey table is broken after the dialog has loaded its list, so Select still finds
    // Service.
    BreakTable("CCSurvey");
    Select("Service");
    TypeMessage("Changed");
    ClickOn(*m_dialog, "updateButton");
    // The answer is queued before the click that raises the question.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*m_dialog, "deleteButton");
    ClickOn(*m_dialog, "clearButton");
    Type("surveyNameEdit", "New");
    TypeMessage("Text");
    Type("callDurationEdit", "0");
    Type("sampleSizeEdit", "0");
    ClickOn(*m_dialog, "addButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Error in openning Survey Manager database!",
                           "Are you sure to delete this survey?",
                           "Error in openning Survey Manager database!",
                           "Error in openning Survey Manager database!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Update Survey Info Error");
    // None of the three failed actions changed the stored survey.
    EXPECT_EQ(Surveys().size(), 1u);
    EXPECT_EQ(Surveys()[0].CCSurveyMsg, "Text");
}

TEST_F(CallCentreDlgTest, DeleteAsksFirst)
{
    Add("Keep", "Text");
    Add("Drop", "Text");
    Open();
    Select("Drop");
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::No);
    ClickOn(*m_dialog, "deleteButton");
    // Answering No leaves both surveys stored.
    EXPECT_EQ(Surveys().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes().front().icon, QMessageBox::Question);
    EXPECT_EQ(m_driver.MessageBoxes().front().caption, "Delete Survey");
}

TEST_F(CallCentreDlgTest, DeleteRemovesTheSelectedSurvey)
{
    Add("Keep", "Text");
    Add("Drop", "Text");
    Open();
    Select("Drop");
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*m_dialog, "deleteButton");
    EXPECT_EQ(Listed(), QStringList{"Keep"});
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Survey deleted!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Delete Survey");
    // After the delete, the form returns to add mode.
    EXPECT_EQ(Buttons(), "A--C-");
}

TEST_F(CallCentreDlgTest, TheLogAndConfigurationOpenFromTheirButtons)
{
    const qint32 id = Add("Service", "Text");
    CSurveyLog sent;
    sent.CCSurveyID = id;
    sent.UCID = "mine";
    CSurveyLog other = sent;
    other.CCSurveyID = id + 1;
    // One entry belongs to the survey and two to another ID, so a log showing every entry would
    // hold three rows.
    ASSERT_EQ(Engine().WriteSurveyLog({sent, other, other}), 0);
    Open();
    Select("Service");
    int shownFor = -1;
    m_driver.OnNextDialog<CSMSLogDlg>([&](CSMSLogDlg &log) {
        shownFor = log.List()->model()->rowCount();
        log.accept();
    });
    ClickOn(*m_dialog, "smsLogButton");
    EXPECT_EQ(shownFor, 1) << "the selected survey's log";
    bool config = false;
    m_driver.OnNextDialog<CSurveyConfigDlg>([&](CSurveyConfigDlg &dialog) {
        config = dialog.windowTitle() == "Call Centre Survey Configuration";
        dialog.reject();
    });
    ClickOn(*m_dialog, "configButton");
    EXPECT_TRUE(config);
}

TEST_F(CallCentreDlgTest, TheToolsMenuOpensIt)
{
    vexa::test::FakeTray tray;
    // The Tools menu command is found by object name in a standalone main frame.
    CMainFrame frame(CResourceHandler::Standalone, tray, {}, {});
    QAction *command = frame.findChild<QAction *>("actionCallCentreSurvey");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "Call Centre Survey");
    bool opened = false;
    m_driver.OnNextDialog<CCallCentreDlg>([&](CCallCentreDlg &dialog) {
        opened = dialog.windowTitle() == "Call Centre Survey";
        dialog.reject();
    });
    command->trigger();
    EXPECT_TRUE(opened);
}

} // namespace
