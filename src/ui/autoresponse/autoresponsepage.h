#pragma once

#include "actionpanels.h"
#include "addressbook/recipient.h"
#include "autoresponse/rule.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class CDynamicControl;
class QComboBox;

namespace Ui {
class CAutoResponsePage;
}

// "Auto Response System": the rules of the auto-response engine, one edited at a time: its
// name, status, sender condition, up to three message patterns and its actions, each action's
// parameters in its own panel of run-time controls (one panel shown at a time). The engine
// stores the rules; the page holds one working copy, m_rule.
class CAutoResponsePage : public QWidget
{
    Q_OBJECT
public:
    explicit CAutoResponsePage(QWidget *parent = nullptr);
    ~CAutoResponsePage() override;

    void FillRuleList();
    void FillActionTypeList();
    void LoadContactFieldNames();
    void OnSelectRule();
    void OnSelectActionType();
    void OnSender();
    void OnAdvancedSender();
    void OnBeginsWith();
    void OnEndsWith();
    void OnContains();
    void OnAddRule();
    void OnDeleteRule();
    void OnUpdateRule();
    void OnClearEntries();
    void OnSimulate();
    // True when the rule may be stored; else false with the error text set.
    bool ValidateRule(const CRule &rule, QString &errorText) const;

    // The action panels.
    void CreateActionParameterControls();
    void ShowActionPanel(long actionID);
    void ResetActionParameterControls();
    void GetActionParameters(long actionID, QStringList &params) const;
    // Puts a stored action's parameters into its panel.
    void FillActionPanel(const CAction &action);
    void OnForwardRecipients();
    void OnForwardAdvanced();
    void OnBrowseApplication();
    void OnBrowseTextFolder();
    void OnBrowseRetrievalFile();
    void OnBrowseRandomFile();
    void OnBrowseInsertFile();
    void OnVoucherDropDown();

    // The run-time control with that number (3001 to 3093); null before creation.
    QWidget *Control(int id) const;
    // The scale factors the controls were placed with.
    double XScale() const { return m_xScale; }
    double YScale() const { return m_yScale; }

    // The fixed test message of the hidden "Simulate" button.
    static constexpr const char *SimulateText = "RAIL Jurong East,Raffles Place";
    static constexpr const char *SimulateSender = "+6591234567";

    CRule m_rule;
    std::vector<CRecipient> m_fwdRecipients;
    QStringList m_fieldNames;
    int m_nShutdownMode = 0;

private:
    // The rule as the form holds it: the ID given, SenderType and senders as m_rule has them.
    void BuildRule(long autoResponseID);
    void SetRuleSelectedMode(bool selected);
    void ShowSenderText();
    // Says under the sender which of the rule's actions will not run, and why (none: hidden).
    void ShowSkippedActions();
    long SelectedRuleID() const;
    void OnPatternBox(int index);
    vexa::ui::actionpanels::PanelValues ReadPanels() const;
    void WritePanels(const vexa::ui::actionpanels::PanelValues &values);
    void FillVoucherCombo();
    // Opens a file dialog on the page; the chosen path goes into the edit.
    void BrowseFile(int editID, const QString &filter, bool mustExist);
    int DefaultMessageType() const;
    QComboBox *Combo(int id) const;

    QWidget *m_form; // the controls at their places, in a scroll area filling the page
    std::unique_ptr<Ui::CAutoResponsePage> m_ui;
    std::array<std::unique_ptr<CDynamicControl>, vexa::ui::actionpanels::ControlCount> m_controls;
    // Message types read from stored rules that the lists cannot show, kept until the user
    // chooses another type (see actionpanels::ComboState::keptType).
    QHash<int, int> m_keptTypes;
    double m_xScale = 1.0;
    double m_yScale = 1.0;
};
