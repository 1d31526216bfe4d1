#pragma once

#include "tools/ccsurveyinfo.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class CCallCentreDlg;
}
class CSurveyManager;
class QComboBox;
class QDateTimeEdit;

// The call-centre surveys: the list of survey definitions and a form to add, change and delete
// them; opens the survey's SMS log and the engine's configuration. Add mode (nothing selected)
// after opening and after every add, update, delete and Clear Entries; edit mode after a survey
// is selected in the list.
class CCallCentreDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CCallCentreDlg(QWidget *parent = nullptr);
    ~CCallCentreDlg() override;

    void RefreshSurveyList();
    void OnSelectSurvey();
    void OnAddSurvey();
    void OnUpdateSurvey();
    void OnDeleteSurvey();
    void OnClearEntries();
    void OnSMSLog();
    void OnConfig();

private:
    // The form as a definition, or none after the user was told which field holds no number.
    std::optional<CCCSurveyInfo> BuildFromForm(const QString &errorCaption);
    // Builds and validates; none after the user was told why.
    std::optional<CCCSurveyInfo> ValidEntries(const QString &errorCaption);
    // Add and Update: validates the form under the verb's captions, stores it through the
    // engine and says "added" or "updated" only when the engine took it.
    void StoreForm(const QString &verb, qint32 surveyID,
                   const std::function<int(CCCSurveyInfo &)> &store);
    qint32 SelectedSurveyID() const;
    void SetAddMode(bool addMode);
    void EnableWindowPickers(int window);
    void EnableSendOutPicker();
    static CSurveyManager &Engine();

    std::unique_ptr<Ui::CCallCentreDlg> m_ui;
    std::array<QComboBox *, CCCSurveyInfo::Windows> m_weekdays{};
    std::array<QDateTimeEdit *, CCCSurveyInfo::Windows> m_from{};
    std::array<QDateTimeEdit *, CCCSurveyInfo::Windows> m_to{};
};
