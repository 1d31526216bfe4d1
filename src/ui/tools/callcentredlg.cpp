/*
 * Runs the call-centre survey dialog: a list filled from the survey engine, and a form with
 * weekday time windows that is turned into a CCCSurveyInfo and handed to the engine. Selecting a
 * list item loads that survey into the form and switches to edit mode. Add, update and delete
 * store through the engine and then clear the form, which reloads the list and returns to add
 * mode. The three arrays of window controls are filled in the constructor and indexed in step by
 * window number, so each loop over CCCSurveyInfo::Windows touches the matching weekday, from and
 * to controls.
 */
#include "callcentredlg.h"

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "smslogdlg.h"
#include "surveyconfigdlg.h"
#include "surveyformrules.h"
#include "tools/toolsmanager.h"
#include "ui/widgets/controlid.h"
#include "ui_callcentredlg.h"

#include <QMessageBox>

namespace {

// What the dialog says when the engine could not store a change.
const QString EngineError = QStringLiteral("Error in openning Survey Manager database!");

} // namespace

CCallCentreDlg::CCallCentreDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CCallCentreDlg>())
{
    m_ui->setupUi(this);
    // The order of these arrays fixes which widget row is window i; BuildFromForm and
    // OnSelectSurvey map TimeMode[i], TimeFrom[i] and TimeTo[i] to the same index.
    m_weekdays
        = {m_ui->weekdayCombo1, m_ui->weekdayCombo2, m_ui->weekdayCombo3, m_ui->weekdayCombo4,
           m_ui->weekdayCombo5, m_ui->weekdayCombo6, m_ui->weekdayCombo7};
    m_from = {m_ui->fromEdit1, m_ui->fromEdit2, m_ui->fromEdit3, m_ui->fromEdit4,
              m_ui->fromEdit5, m_ui->fromEdit6, m_ui->fromEdit7};
    m_to = {m_ui->toEdit1, m_ui->toEdit2, m_ui->toEdit3, m_ui->toEdit4,
            m_ui->toEdit5, m_ui->toEdit6, m_ui->toEdit7};
    vexa::ui::SetControlID(m_ui->counterLabel, m_ui->smsMessageEdit->GetCounterID());

    // Every picker starts at the moment the dialog was made; the numbers at 0.
    const QDateTime now = vexa::platform::Clock::Now();
    for (QDateTimeEdit *picker : {m_ui->sendOutTimeEdit, m_ui->startDateEdit, m_ui->endDateEdit})
        picker->setDateTime(now);
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i) {
        m_from[i]->setDateTime(now);
        m_to[i]->setDateTime(now);
        // A window's pickers start disabled to match its weekday combo at index 0, which
        // EnableWindowPickers treats as no day chosen.
        m_from[i]->setEnabled(false);
        m_to[i]->setEnabled(false);
        // i is captured by value, so each combo enables or disables only its own window's pickers.
        connect(m_weekdays[i], &QComboBox::currentIndexChanged, this,
                [this, i] { EnableWindowPickers(i); });
    }
    m_ui->callDurationEdit->setText(QStringLiteral("0"));
    m_ui->sampleSizeEdit->setText(QStringLiteral("0"));
    // Starts disabled to match the send-out combo at index 0; EnableSendOutPicker keeps the two in
    // step afterwards.
    m_ui->sendOutTimeEdit->setEnabled(false);
    m_ui->smsMessageEdit->UpdateCounter();

    connect(m_ui->sendOutCombo, &QComboBox::currentIndexChanged, this,
            &CCallCentreDlg::EnableSendOutPicker);
    connect(m_ui->surveyList, &QListWidget::itemSelectionChanged, this,
            &CCallCentreDlg::OnSelectSurvey);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CCallCentreDlg::OnAddSurvey);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CCallCentreDlg::OnUpdateSurvey);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CCallCentreDlg::OnDeleteSurvey);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CCallCentreDlg::OnClearEntries);
    connect(m_ui->smsLogButton, &QPushButton::clicked, this, &CCallCentreDlg::OnSMSLog);
    connect(m_ui->configButton, &QPushButton::clicked, this, &CCallCentreDlg::OnConfig);
    connect(m_ui->testButton, &QPushButton::clicked, this, [] { Engine().TestCallLogRetrieval(); });
    connect(m_ui->logTodayButton, &QPushButton::clicked, this,
            [] { Engine().TestCallLogRetrieval2(); });

    // Nothing is selected yet, so Delete, Update and SMS Log stay off until a survey is picked.
    SetAddMode(true);
    RefreshSurveyList();
}

CCallCentreDlg::~CCallCentreDlg() = default;

CSurveyManager &CCallCentreDlg::Engine()
{
    return CResourceHandler::GetInstance()->GetToolsManager()->GetSurveyManager();
}

void CCallCentreDlg::RefreshSurveyList()
{
    // Blocking signals keeps clear() and the refill from firing itemSelectionChanged, which would
    // run OnSelectSurvey in the middle of the rebuild.
    const QSignalBlocker quiet(m_ui->surveyList);
    m_ui->surveyList->clear();
    std::vector<CCCSurveyInfo> surveys;
    Engine().GetSurveyList(surveys);
    for (const CCCSurveyInfo &survey : surveys) {
        auto *item = new QListWidgetItem(survey.CCSurveyName);
        // The list shows only the name; the survey's ID is kept in Qt::UserRole and is what
        // selection, update, delete and the SMS log use.
        item->setData(Qt::UserRole, survey.CCSurveyID);
        m_ui->surveyList->addItem(item);
    }
}

qint32 CCallCentreDlg::SelectedSurveyID() const
{
    const QList<QListWidgetItem *> selected = m_ui->surveyList->selectedItems();
    // 0 stands for no selection, and only the first selected item counts.
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

void CCallCentreDlg::SetAddMode(bool addMode)
{
    m_ui->addButton->setEnabled(addMode);
    // Clear stays available in both modes, so an edit can always be abandoned.
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(!addMode);
    m_ui->updateButton->setEnabled(!addMode);
    m_ui->smsLogButton->setEnabled(!addMode);
}

void CCallCentreDlg::EnableWindowPickers(int window)
{
    // Index 0 means the window is unused; any other weekday index enables its from and to pickers.
    const bool chosen = m_weekdays[window]->currentIndex() != 0;
    m_from[window]->setEnabled(chosen);
    m_to[window]->setEnabled(chosen);
}

void CCallCentreDlg::EnableSendOutPicker()
{
    m_ui->sendOutTimeEdit->setEnabled(m_ui->sendOutCombo->currentIndex() != 0);
}

void CCallCentreDlg::OnSelectSurvey()
{
    const QList<QListWidgetItem *> selected = m_ui->surveyList->selectedItems();
    if (selected.isEmpty())
        return;
    CCCSurveyInfo survey;
    if (!Engine().GetSurvey(selected.front()->data(Qt::UserRole).toInt(), survey))
        return;
    m_ui->surveyNameEdit->setText(survey.CCSurveyName);
    m_ui->smsMessageEdit->setPlainText(survey.CCSurveyMsg);
    m_ui->agentIDEdit->setText(survey.AgentID);
    m_ui->splitIDEdit->setText(survey.SplitID);
    m_ui->callDurationEdit->setText(QString::number(survey.CallDuration));
    m_ui->sampleSizeEdit->setText(QString::number(survey.SampleSize));
    m_ui->statusCombo->setCurrentIndex(survey.Status);
    m_ui->sendOutCombo->setCurrentIndex(survey.SentOutMode);
    // For Immediately, the stored send-out time is not loaded, and the picker keeps whatever it
    // showed before.
    if (survey.SentOutMode != CCCSurveyInfo::Immediately)
        m_ui->sendOutTimeEdit->setDateTime(survey.SendOutTime);
    EnableSendOutPicker();
    m_ui->dateRangeGroup->setChecked(survey.SetStartEndDate);
    if (survey.SetStartEndDate) {
        m_ui->startDateEdit->setDateTime(survey.StartDate);
        m_ui->endDateEdit->setDateTime(survey.EndDate);
    }
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i) {
        m_weekdays[i]->setCurrentIndex(survey.TimeMode[i]);
        // Windows with TimeMode 0 keep their pickers' previous times, and EnableWindowPickers then
        // disables them.
        if (survey.TimeMode[i] != 0) {
            m_from[i]->setDateTime(survey.TimeFrom[i]);
            m_to[i]->setDateTime(survey.TimeTo[i]);
        }
        EnableWindowPickers(i);
    }
    // From here on, Update and Delete act on this survey's ID.
    SetAddMode(false);
    m_ui->smsMessageEdit->UpdateCounter();
}

std::optional<CCCSurveyInfo> CCallCentreDlg::BuildFromForm(const QString &errorCaption)
{
    CCCSurveyInfo survey;
    // The whole numbers first, as they stand in the form: one that is no number stops the
    // build with nothing stored, rather than a mix of new and old values.
    for (const auto &[edit, field] : {std::pair{m_ui->callDurationEdit, &survey.CallDuration},
                                      std::pair{m_ui->sampleSizeEdit, &survey.SampleSize}}) {
        const std::optional<int> number = vexa::ui::survey::ReadWholeNumber(edit->text());
        if (!number) {
            QMessageBox::warning(this, errorCaption, QStringLiteral("Please enter an integer."));
            edit->setFocus();
            edit->selectAll();
            return std::nullopt;
        }
        *field = *number;
    }
    // Combo indices are stored as the mode values, so the order of items in the status and
    // send-out combos must match the numbering the engine expects.
    survey.CCSurveyName = m_ui->surveyNameEdit->text();
    survey.CCSurveyMsg = m_ui->smsMessageEdit->toPlainText();
    survey.AgentID = m_ui->agentIDEdit->text();
    survey.SplitID = m_ui->splitIDEdit->text();
    survey.Status = static_cast<quint8>(m_ui->statusCombo->currentIndex());
    survey.SentOutMode = static_cast<quint8>(m_ui->sendOutCombo->currentIndex());
    // The send-out time, date range and window times are always copied, even when their controls
    // are disabled; SentOutMode, SetStartEndDate and TimeMode say whether they count.
    survey.SendOutTime = m_ui->sendOutTimeEdit->dateTime();
    survey.SetStartEndDate = m_ui->dateRangeGroup->isChecked();
    survey.StartDate = m_ui->startDateEdit->dateTime();
    survey.EndDate = m_ui->endDateEdit->dateTime();
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i) {
        survey.TimeMode[i] = m_weekdays[i]->currentIndex();
        survey.TimeFrom[i] = m_from[i]->dateTime();
        survey.TimeTo[i] = m_to[i]->dateTime();
    }
    return survey;
}

std::optional<CCCSurveyInfo> CCallCentreDlg::ValidEntries(const QString &errorCaption)
{
    std::optional<CCCSurveyInfo> survey = BuildFromForm(errorCaption);
    if (!survey)
        return std::nullopt;
    // The field rules live in ValidateEntries, which gets the engine's sample size; an empty
    // string means the survey passes.
    const QString error = vexa::ui::survey::ValidateEntries(*survey, Engine().GetSampleSize());
    if (!error.isEmpty()) {
        QMessageBox::warning(this, errorCaption, error);
        return std::nullopt;
    }
    return survey;
}

void CCallCentreDlg::StoreForm(const QString &verb, qint32 surveyID,
                               const std::function<int(CCCSurveyInfo &)> &store)
{
    // For example, the verb Add gives the captions "Add Survey Info" and "Add Survey Info Error".
    const QString caption = verb + QStringLiteral(" Survey Info");
    const QString errorCaption = caption + QStringLiteral(" Error");
    std::optional<CCCSurveyInfo> survey = ValidEntries(errorCaption);
    if (!survey)
        return;
    // Set after validation: Add passes 0 and Update passes the selected survey's ID, so the store
    // function knows which record it is given.
    survey->CCSurveyID = surveyID;
    // On any result other than Ok, the form keeps what was typed so the user can try again.
    if (store(*survey) != CSurveyManager::Ok) {
        QMessageBox::warning(this, errorCaption, EngineError);
        return;
    }
    QMessageBox::information(this, caption,
                             QStringLiteral("Survey Information %1 successfully!")
                                 .arg(verb == QLatin1String("Add") ? QStringLiteral("added")
                                                                   : QStringLiteral("updated")));
    // Clearing reloads the list, so a new or renamed survey shows there, and returns to add mode.
    OnClearEntries();
}

void CCallCentreDlg::OnAddSurvey()
{
    StoreForm(QStringLiteral("Add"), 0,
              [](CCCSurveyInfo &survey) { return Engine().AddSurvey(survey); });
}

void CCallCentreDlg::OnUpdateSurvey()
{
    // Update is enabled only in edit mode, after a survey was selected in the list.
    StoreForm(QStringLiteral("Update"), SelectedSurveyID(),
              [](CCCSurveyInfo &survey) { return Engine().UpdateSurvey(survey); });
}

void CCallCentreDlg::OnDeleteSurvey()
{
    const QString caption = QStringLiteral("Delete Survey");
    if (QMessageBox::question(this, caption, QStringLiteral("Are you sure to delete this survey?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The survey that is deleted is the one selected in the list, whatever the form holds.
    if (Engine().DeleteSurvey(SelectedSurveyID()) != CSurveyManager::Ok) {
        QMessageBox::warning(this, caption, EngineError);
        return;
    }
    // The form is cleared before the message appears, so the deleted survey is already gone from
    // the list when the user is told.
    OnClearEntries();
    QMessageBox::information(this, caption, QStringLiteral("Survey deleted!"));
}

void CCallCentreDlg::OnClearEntries()
{
    // Reloading the list also drops the selection, which matches the add mode set at the end.
    RefreshSurveyList();
    for (QLineEdit *edit : {m_ui->surveyNameEdit, m_ui->callDurationEdit, m_ui->agentIDEdit,
                            m_ui->splitIDEdit, m_ui->sampleSizeEdit})
        edit->clear();
    m_ui->smsMessageEdit->clear();
    m_ui->statusCombo->setCurrentIndex(0);
    m_ui->sendOutCombo->setCurrentIndex(0);
    for (QComboBox *weekday : m_weekdays)
        weekday->setCurrentIndex(0);
    m_ui->dateRangeGroup->setChecked(false);
    // setCurrentIndex(0) emits no change when a combo is already at 0, so the pickers are disabled
    // directly rather than left to the handlers.
    m_ui->sendOutTimeEdit->setEnabled(false);
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i) {
        m_from[i]->setEnabled(false);
        m_to[i]->setEnabled(false);
    }
    SetAddMode(true);
}

void CCallCentreDlg::OnSMSLog()
{
    CSMSLogDlg log(this);
    // SMS Log is enabled only in edit mode, so the log opens for the survey selected in the list.
    log.SetSurveyID(SelectedSurveyID());
    log.exec();
}

void CCallCentreDlg::OnConfig()
{
    CSurveyConfigDlg config(this);
    config.exec();
}
