/*
 * Edits one auto-response rule at a time against the engine's stored rules. Selecting a list line
 * loads that rule into m_rule and spreads it over the form: its name, status, the three pattern
 * boxes, the checked action lines and each action's panel. Add and Update first rebuild m_rule
 * from the form with BuildRule, then check it with the rule editor's validator and the panel
 * contents, and only then call the engine. Delete works on the selected ID. Sender choices go
 * straight into m_rule, while every other field is read from the form at BuildRule time.
 */
#include "autoresponsepage.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/contactinfo.h"
#include "arsui.h"
#include "autoresponse/autoresponsemanager.h"
#include "autoresponse/skippedactions.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "ruleeditorrules.h"
#include "senderdlg.h"
#include "ui/addressbook/addressbookpictures.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/widgets/dynamiccontrol.h"
#include "ui_autoresponsepage.h"

#include <QMessageBox>
#include <QSignalBlocker>

namespace {

using vexa::ui::arsui::Engine;

// The pattern kinds by the order of their boxes: "Begins with" 1, "Ends with" 2, "Contains" 3.
constexpr std::array<long, 3> PatternKinds{1, 2, 3};

} // namespace

CAutoResponsePage::CAutoResponsePage(QWidget *parent)
    : QWidget(parent), m_form(new QWidget), m_ui(std::make_unique<Ui::CAutoResponsePage>())
{
    m_ui->setupUi(m_form);
    vexa::ui::arsui::HostForm(this, m_form);
    // The form is laid out for its 8-point font: the action panels' places are fixed pixels.
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    m_form->setFont(formFont);
    // The button is hidden but stays connected to OnSimulate below.
    m_ui->simulateButton->hide();

    using vexa::ui::ButtonPicture;
    for (const auto &[button, picture] : {std::pair{m_ui->addButton, ButtonPicture::Add},
                                          std::pair{m_ui->deleteButton, ButtonPicture::Delete},
                                          std::pair{m_ui->updateButton, ButtonPicture::Update},
                                          std::pair{m_ui->clearButton, ButtonPicture::Clear}}) {
        button->SetShade(CShadeButton::HardBump, 8, 10);
        vexa::ui::SetIconPair(button, picture);
    }
    for (CShadeButton *button : {m_ui->senderButton, m_ui->advancedSenderButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);

    connect(m_ui->ruleList, &QListWidget::itemSelectionChanged, this,
            &CAutoResponsePage::OnSelectRule);
    connect(m_ui->actionTypeList, &QListWidget::currentRowChanged, this,
            &CAutoResponsePage::OnSelectActionType);
    connect(m_ui->senderButton, &QPushButton::clicked, this, &CAutoResponsePage::OnSender);
    connect(m_ui->advancedSenderButton, &QPushButton::clicked, this,
            &CAutoResponsePage::OnAdvancedSender);
    connect(m_ui->beginsWithCheck, &QCheckBox::clicked, this, &CAutoResponsePage::OnBeginsWith);
    connect(m_ui->endsWithCheck, &QCheckBox::clicked, this, &CAutoResponsePage::OnEndsWith);
    connect(m_ui->containsCheck, &QCheckBox::clicked, this, &CAutoResponsePage::OnContains);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CAutoResponsePage::OnAddRule);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CAutoResponsePage::OnDeleteRule);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CAutoResponsePage::OnUpdateRule);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CAutoResponsePage::OnClearEntries);
    connect(m_ui->simulateButton, &QPushButton::clicked, this, &CAutoResponsePage::OnSimulate);

    // No rule is selected yet, so Add is enabled and Delete and Update are off.
    SetRuleSelectedMode(false);
    for (QLineEdit *edit : {m_ui->beginsWithEdit, m_ui->endsWithEdit, m_ui->containsEdit})
        edit->setEnabled(false);
    m_rule.Clear();
    m_fwdRecipients.clear();
    m_ui->statusCombo->setCurrentIndex(0);
    FillRuleList();
    FillActionTypeList();
    m_nShutdownMode = 0;
    LoadContactFieldNames();
    // The controls must exist before the reset writes its defaults into them and before panel 1 is
    // shown.
    CreateActionParameterControls();
    // The panels open with their defaults (the delimiter of panel 13 on "<SPACE> ", the
    // message types on the default type), as after Clear Entries.
    ResetActionParameterControls();
    ShowActionPanel(1);
}

CAutoResponsePage::~CAutoResponsePage() = default;

void CAutoResponsePage::SetRuleSelectedMode(bool selected)
{
    m_ui->addButton->setEnabled(!selected);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(selected);
    m_ui->updateButton->setEnabled(selected);
}

long CAutoResponsePage::SelectedRuleID() const
{
    return long(vexa::ui::arsui::SelectedID(m_ui->ruleList));
}

void CAutoResponsePage::FillRuleList()
{
    // Names and IDs are built as parallel lists in the engine's order, as FillNameList expects.
    std::vector<CRuleSummary> rules;
    Engine().GetRuleSummaries(rules);
    QStringList names;
    std::vector<qint64> ids;
    for (const CRuleSummary &rule : rules) {
        names << rule.AutoResponseName;
        ids.push_back(rule.AutoResponseID);
    }
    vexa::ui::arsui::FillNameList(m_ui->ruleList, names, ids);
}

void CAutoResponsePage::FillActionTypeList()
{
    // The blocker stops the refill from firing currentRowChanged into OnSelectActionType. Each
    // line carries its ActionID, which OnSelectRule and BuildRule later match and read back.
    const QSignalBlocker quiet(m_ui->actionTypeList);
    m_ui->actionTypeList->clear();
    std::vector<CActionDetail> details;
    Engine().GetActionDetails(details);
    for (const CActionDetail &detail : details)
        m_ui->actionTypeList->AddString(detail.ActionName, detail.ActionID);
}

void CAutoResponsePage::LoadContactFieldNames()
{
    m_fieldNames.clear();
    const CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    // With no address book or contact layout the list stays empty. Both FieldCount and the real
    // field count bound the loop: FieldCount 10 with 8 fields gives 8 names.
    if (const CContactInfo *layout = book ? book->ContactInfo.get() : nullptr)
        for (int i = 0; i < layout->FieldCount && i < layout->Fields.size(); ++i)
            m_fieldNames << layout->Fields[i].Name;
}

void CAutoResponsePage::ShowSenderText()
{
    // The skipped-actions note depends on the sender type, so it is refreshed on every sender
    // change.
    m_ui->senderEdit->setPlainText(
        vexa::ui::ruleeditor::SenderText(m_rule.SenderType, m_rule.Senders));
    ShowSkippedActions();
}

void CAutoResponsePage::ShowSkippedActions()
{
    const QString note = skippedactions::EditorNote(
        {m_rule.AutoResponseName, m_rule.SenderType, Engine().SkippedActionNames(m_rule)});
    m_ui->skippedActionsNote->setText(note);
    // An empty note hides the label.
    m_ui->skippedActionsNote->setVisible(!note.isEmpty());
}

void CAutoResponsePage::OnSelectRule()
{
    const long ruleID = SelectedRuleID();
    // 0 means no line is selected, and then the form is left as it is.
    if (!ruleID)
        return;
    Engine().GetRule(ruleID, m_rule);
    m_ui->ruleNameEdit->setText(m_rule.AutoResponseName);
    // Only statuses 0 and 1 have combo lines. A higher value such as 2 shows no selection, and
    // BuildRule later stores that as 0.
    m_ui->statusCombo->setCurrentIndex(m_rule.Status <= 1 ? m_rule.Status : -1);
    ShowSenderText();

    const std::array<QCheckBox *, 3> boxes{m_ui->beginsWithCheck, m_ui->endsWithCheck,
                                           m_ui->containsCheck};
    const std::array<QLineEdit *, 3> edits{m_ui->beginsWithEdit, m_ui->endsWithEdit,
                                           m_ui->containsEdit};
    // All three boxes are reset first, so a pattern from the previously shown rule never lingers.
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setChecked(false);
        edits[i]->clear();
        edits[i]->setEnabled(false);
    }
    for (const CMsgPattern &pattern : m_rule.MsgPatterns) {
        // Pattern IDs outside 1 to 3 are skipped. When two patterns share a kind, the edit keeps
        // the later one's text.
        const auto kind = std::find(PatternKinds.begin(), PatternKinds.end(), pattern.MsgPatternID);
        if (kind == PatternKinds.end())
            continue;
        const size_t i = size_t(kind - PatternKinds.begin());
        boxes[i]->setChecked(true);
        edits[i]->setEnabled(true);
        edits[i]->setText(pattern.Param(0));
    }

    // Panels and forward recipients are reset before filling, so one rule's parameters do not mix
    // with another's.
    ResetActionParameterControls();
    m_fwdRecipients.clear();
    CMyCheckListBox *types = m_ui->actionTypeList;
    for (int line = 0; line < types->GetCount(); ++line)
        types->SetCheck(line, 0);
    // A stored action checks the line whose item data equals its ActionID, and its panel is filled
    // whether or not such a line exists.
    for (const CAction &action : m_rule.Actions) {
        for (int line = 0; line < types->GetCount(); ++line)
            if (types->GetItemData(line) == action.ActionID) {
                types->SetCheck(line, 1);
                break;
            }
        FillActionPanel(action);
    }
    SetRuleSelectedMode(true);
}

void CAutoResponsePage::OnSelectActionType()
{
    const int line = m_ui->actionTypeList->currentRow();
    // The row is -1 when the list is empty or has no current row, and then the shown panel stays.
    if (line >= 0)
        ShowActionPanel(long(m_ui->actionTypeList->GetItemData(line)));
}

void CAutoResponsePage::OnSender()
{
    CSenderDlg senders;
    senders.SetSenderType(m_rule.SenderType);
    senders.SetSenderList(m_rule.Senders);
    // The dialog starts from the rule's current sender choice, and Cancel changes nothing.
    if (senders.exec() != QDialog::Accepted)
        return;
    // Senders and the shown text are cleared before the chosen type is applied, so only a
    // listed-sender result keeps senders.
    m_rule.Senders.clear();
    m_ui->senderEdit->clear();
    switch (senders.m_nSenderType) {
    case CRule::AnySender:
    case CRule::AddressBookSender:
        m_rule.SenderType = quint8(senders.m_nSenderType);
        ShowSenderText();
        break;
    case CRule::ListedSender:
        m_rule.SenderType = CRule::ListedSender;
        m_rule.Senders = senders.m_senders;
        ShowSenderText();
        break;
    default: // no sender type chosen: the type stays, with no senders
        break;
    }
}

void CAutoResponsePage::OnAdvancedSender()
{
    CAdvSelectDlg select;
    if (select.exec() != QDialog::Accepted)
        return;
    // An accepted advanced selection always makes this a listed-sender rule and replaces any
    // earlier senders.
    m_rule.SenderType = CRule::ListedSender;
    m_rule.Senders = select.m_results;
    ShowSenderText();
}

void CAutoResponsePage::OnPatternBox(int index)
{
    const std::array<QCheckBox *, 3> boxes{m_ui->beginsWithCheck, m_ui->endsWithCheck,
                                           m_ui->containsCheck};
    const std::array<QLineEdit *, 3> edits{m_ui->beginsWithEdit, m_ui->endsWithEdit,
                                           m_ui->containsEdit};
    const bool on = boxes[size_t(index)]->isChecked();
    // index follows PatternKinds: 0 Begins with, 1 Ends with, 2 Contains. Unchecking also empties
    // the edit, so rechecking starts blank.
    edits[size_t(index)]->setEnabled(on);
    if (!on)
        edits[size_t(index)]->clear();
}

void CAutoResponsePage::OnBeginsWith()
{
    OnPatternBox(0);
}

void CAutoResponsePage::OnEndsWith()
{
    OnPatternBox(1);
}

void CAutoResponsePage::OnContains()
{
    OnPatternBox(2);
}

void CAutoResponsePage::BuildRule(long autoResponseID)
{
    m_rule.AutoResponseID = autoResponseID;
    m_rule.AutoResponseName = m_ui->ruleNameEdit->text();
    // std::max turns the no-selection index -1 into status 0.
    m_rule.Status = quint8(std::max(0, m_ui->statusCombo->currentIndex()));
    m_rule.MsgPatterns.clear();
    const std::array<std::pair<QCheckBox *, QLineEdit *>, 3> patterns{
        std::pair{m_ui->beginsWithCheck, m_ui->beginsWithEdit},
        std::pair{m_ui->endsWithCheck, m_ui->endsWithEdit},
        std::pair{m_ui->containsCheck, m_ui->containsEdit}};
    // Only checked boxes make patterns, in the order Begins, Ends, Contains. Each takes the edit
    // text as its single parameter, even when empty; whether that passes is left to the validator.
    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i].first->isChecked()) {
            CMsgPattern pattern;
            pattern.MsgPatternID = PatternKinds[i];
            pattern.PatternParam = QStringList{patterns[i].second->text()};
            m_rule.MsgPatterns.push_back(pattern);
        }
    m_rule.Actions.clear();
    CMyCheckListBox *types = m_ui->actionTypeList;
    // Actions follow the list's line order, each taking its parameters from its panel as it stands
    // now. SenderType and Senders are not touched here.
    for (int line = 0; line < types->GetCount(); ++line)
        if (types->GetCheck(line)) {
            CAction action;
            action.ActionID = long(types->GetItemData(line));
            GetActionParameters(action.ActionID, action.ActionParam);
            m_rule.Actions.push_back(action);
        }
}

bool CAutoResponsePage::ValidateRule(const CRule &rule, QString &errorText) const
{
    return vexa::ui::ruleeditor::ValidateRule(
        rule, ReadPanels(),
        [](long msgPatternID) {
            QString name;
            quint8 required = 0;
            Engine().GetPatternDetail(msgPatternID, name, required);
            return required;
        },
        errorText);
}

void CAutoResponsePage::OnAddRule()
{
    // ID 0 marks a new rule.
    BuildRule(0);
    QString errorText;
    if (!ValidateRule(m_rule, errorText)) {
        QMessageBox::warning(this, QStringLiteral("Error in adding rule"), errorText);
        return;
    }
    // On a failure the entries stay for another try.
    vexa::ui::arsui::ReportStore(this, Engine().AddRule(m_rule), QStringLiteral("Add Rule"),
                                 QStringLiteral("New rule added!"), QStringLiteral("rule"),
                                 QStringLiteral("added"), [this] { OnClearEntries(); });
}

void CAutoResponsePage::OnUpdateRule()
{
    // Update is enabled only while a rule is selected, so this is that rule's ID.
    BuildRule(SelectedRuleID());
    QString errorText;
    if (!ValidateRule(m_rule, errorText)) {
        QMessageBox::warning(this, QStringLiteral("Error in updating rule"), errorText);
        return;
    }
    vexa::ui::arsui::ReportStore(this, Engine().UpdateRule(m_rule), QStringLiteral("Update Rule"),
                                 QStringLiteral("Rule updated!"), QStringLiteral("rule"),
                                 QStringLiteral("updated"), [this] { OnClearEntries(); });
}

void CAutoResponsePage::OnDeleteRule()
{
    // The ID is read before the question is asked, and the lambda keeps that copy.
    const long ruleID = SelectedRuleID();
    vexa::ui::arsui::ConfirmDelete(
        this, QStringLiteral("Delete Rule"), QStringLiteral("Are you sure to delete this rule?"),
        QStringLiteral("Rule deleted!"), QStringLiteral("rule"),
        [ruleID] { return Engine().DeleteRule(ruleID); }, [this] { OnClearEntries(); });
}

void CAutoResponsePage::OnClearEntries()
{
    // The list is refilled first, because an add, update or delete may have changed it. Both the
    // refill and DropSelection are silent, so OnSelectRule does not reload a rule.
    FillRuleList();
    SetRuleSelectedMode(false);
    vexa::ui::arsui::DropSelection(m_ui->ruleList);
    m_ui->statusCombo->setCurrentIndex(0);
    m_ui->ruleNameEdit->clear();
    m_ui->senderEdit->clear();
    for (QCheckBox *box : {m_ui->beginsWithCheck, m_ui->endsWithCheck, m_ui->containsCheck})
        box->setChecked(false);
    for (QLineEdit *edit : {m_ui->beginsWithEdit, m_ui->endsWithEdit, m_ui->containsEdit}) {
        edit->clear();
        edit->setEnabled(false);
    }
    for (int line = 0; line < m_ui->actionTypeList->GetCount(); ++line)
        m_ui->actionTypeList->SetCheck(line, 0);
    ResetActionParameterControls();
    // m_rule is emptied after the panels are reset, and the skipped-actions note is then
    // recomputed from the empty rule.
    m_rule.Clear();
    m_fwdRecipients.clear();
    ShowSkippedActions();
}

void CAutoResponsePage::OnSimulate()
{
    SMS_RCV_ITEM item;
    // The fixed message and sender declared in the header, stamped with the current time and agent
    // 0, go to the engine as if they had been received.
    item.Message = QString::fromLatin1(SimulateText);
    item.ReceivedTime = vexa::platform::Clock::Now();
    item.AgentID = 0;
    item.Sender = QString::fromLatin1(SimulateSender);
    Engine().PostReceivedSms(item);
}
