/*
 * Loads and saves the accounts desk's three daily time slots and its tax settings. The constructor
 * builds the designer form, wires Save and Cancel, and calls Load. Load fills the time pickers
 * from the tools manager's slots and the tax fields from the resource handler. OnSave first checks
 * both tax rates, then writes the slots, tax numbers, names and status, reloads the taxes and
 * accepts. A refused rate returns before anything is written.
 */
#include "timesettingsdlg.h"

#include "accountsrules.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/leadingint.h"
#include "tools/toolsmanager.h"
#include "ui_timesettingsdlg.h"

#include <QMessageBox>

using vexa::platform::LeadingInt;

CTimeSettingsDlg::CTimeSettingsDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CTimeSettingsDlg>())
{
    m_ui->setupUi(this);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CTimeSettingsDlg::OnSave);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Load();
}

CTimeSettingsDlg::~CTimeSettingsDlg() = default;

CToolsManager *CTimeSettingsDlg::Tools() const
{
    return CResourceHandler::GetInstance()->GetToolsManager();
}

void CTimeSettingsDlg::Load()
{
    // A picker without its time slot keeps the time the dialog was made at.
    const QTime now = vexa::platform::Clock::Now().time();
    // Each picker starts at the current hour and minute, with seconds dropped.
    for (QTimeEdit *picker : {m_ui->morningFromEdit, m_ui->morningToEdit, m_ui->afternoonFromEdit,
                              m_ui->afternoonToEdit, m_ui->nightFromEdit, m_ui->nightToEdit})
        picker->setTime(QTime(now.hour(), now.minute()));
    // With no tools manager the list stays empty, so every picker keeps the current time.
    std::vector<CAccountTimingItem> slots;
    if (CToolsManager *tools = Tools())
        tools->GetTimeSlots(slots);
    for (const CAccountTimingItem &slot : slots) {
        // TimeSlotID indexes this array: 0 is morning, 1 afternoon, 2 night. For example, a slot
        // with ID 1 sets the afternoon pair.
        const std::pair<QTimeEdit *, QTimeEdit *> pickers[]
            = {{m_ui->morningFromEdit, m_ui->morningToEdit},
               {m_ui->afternoonFromEdit, m_ui->afternoonToEdit},
               {m_ui->nightFromEdit, m_ui->nightToEdit}};
        // IDs outside 0–2 are skipped, so the array is never read past its three pairs. When two
        // slots share an ID, the later one wins.
        if (slot.TimeSlotID < 0 || slot.TimeSlotID > 2)
            continue;
        pickers[slot.TimeSlotID].first->setTime(slot.FromTime.time());
        pickers[slot.TimeSlotID].second->setTime(slot.ToTime.time());
    }

    const CResourceHandler *handler = CResourceHandler::GetInstance();
    // The combo is cleared before filling, so another Load would not list the three statuses
    // twice.
    m_ui->taxStatusCombo->clear();
    m_ui->taxStatusCombo->addItems({QStringLiteral("No Tax"), QStringLiteral("Have Tax"),
                                    QStringLiteral("Have Tax (Absorbed)")});
    const int status = handler->GetTaxStatus();
    // A stored status outside 0–2 shows no selection (index -1) rather than a wrong one.
    m_ui->taxStatusCombo->setCurrentIndex(status >= 0 && status <= 2 ? status : -1);
    m_ui->numOfTaxEdit->setText(QString::number(handler->GetNumOfTax()));
    m_ui->taxName1Edit->setText(handler->GetAccountTaxName1());
    m_ui->taxRate1Edit->setText(QString::number(handler->GetTaxPercent1()));
    m_ui->taxName2Edit->setText(handler->GetTaxName2());
    m_ui->taxRate2Edit->setText(QString::number(handler->GetTaxPercent2()));
}

void CTimeSettingsDlg::OnSave()
{
    using vexa::ui::accounts::TaxRateError;
    // A rate beyond 100% is a typing error that every receipt would carry: refused before
    // anything is written.
    for (const auto &[label, edit] :
         {std::pair{QStringLiteral("Tax Rate 1 (%)"), m_ui->taxRate1Edit},
          std::pair{QStringLiteral("Tax Rate 2 (%)"), m_ui->taxRate2Edit}}) {
        // The first bad rate stops the save and puts focus on its field. Rate 2 is checked only
        // after rate 1 passes.
        const QString error = TaxRateError(label, edit->text());
        if (!error.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Invalid tax rate"), error);
            edit->setFocus();
            return;
        }
    }

    // With no tools manager the slots are not written and the taxes not reloaded, but the tax
    // settings below are still saved.
    CToolsManager *tools = Tools();
    if (tools)
        tools->SetTimeSlots(AccountsTimeOfDay(m_ui->morningFromEdit->time()),
                            AccountsTimeOfDay(m_ui->morningToEdit->time()),
                            AccountsTimeOfDay(m_ui->afternoonFromEdit->time()),
                            AccountsTimeOfDay(m_ui->afternoonToEdit->time()),
                            AccountsTimeOfDay(m_ui->nightFromEdit->time()),
                            AccountsTimeOfDay(m_ui->nightToEdit->time()));

    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetNumOfTax(int(LeadingInt(m_ui->numOfTaxEdit->text())));
    handler->SetTaxPercent1(int(LeadingInt(m_ui->taxRate1Edit->text())));
    handler->SetTaxPercent2(int(LeadingInt(m_ui->taxRate2Edit->text())));
    handler->SetAccountTaxName1(m_ui->taxName1Edit->text());
    handler->SetTaxName2(m_ui->taxName2Edit->text());
    // A status typed over the list is no status: the one set before stays.
    const int status = m_ui->taxStatusCombo->currentIndex();
    // An index of -1, such as after loading a stored status outside 0–2, also keeps the old
    // status.
    if (status >= 0
        && m_ui->taxStatusCombo->currentText() == m_ui->taxStatusCombo->itemText(status))
        handler->SetTaxStatus(status);
    // Receipts and reports use the new taxes from now on, not only after a restart.
    if (tools)
        tools->LoadTaxes();
    accept();
}
