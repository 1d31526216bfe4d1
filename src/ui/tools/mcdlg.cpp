#include "mcdlg.h"

#include "accountsfill.h"
#include "core/resourcehandler.h"
#include "mcrules.h"
#include "platform/clock.h"
#include "tools/toolsmanager.h"
#include "toolsprintouts.h"
#include "ui_mcdlg.h"

#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

namespace {

CToolsManager &Tools()
{
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

// Keeps the picker's date in the date-time, whose time of day stays as it was.
void FollowDate(QDateEdit *picker, QDateTime &value)
{
    picker->setDate(value.date());
    QObject::connect(picker, &QDateEdit::dateChanged, picker,
                     [&value](const QDate &date) { value.setDate(date); });
}

} // namespace

CMCDlg::CMCDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CMCDlg>()), m_date(vexa::platform::Clock::Now()),
      m_from(m_date), m_to(m_date)
{
    m_ui->setupUi(this);
    FollowDate(m_ui->dateEdit, m_date);
    FollowDate(m_ui->fromDateEdit, m_from);
    FollowDate(m_ui->toDateEdit, m_to);

    accounts::FillSorted(*m_ui->patientCombo, accounts::ContactEntries());
    m_ui->patientCombo->setCurrentIndex(-1);
    accounts::FillSorted(*m_ui->doctorCombo, accounts::BookEntries());
    m_ui->doctorCombo->setCurrentIndex(m_ui->doctorCombo->count() > 0 ? 0 : -1);
    m_ui->typeCombo->setCurrentIndex(0);
    OnTypeChanged();
    RefreshReference();

    connect(m_ui->typeCombo, &QComboBox::currentIndexChanged, this, &CMCDlg::OnTypeChanged);
    connect(m_ui->doctorCombo, &QComboBox::currentIndexChanged, this, &CMCDlg::RefreshReference);
    connect(m_ui->patientCombo, &QComboBox::currentIndexChanged, this, &CMCDlg::OnPatientChanged);
    connect(m_ui->patientCombo, &QComboBox::editTextChanged, this, &CMCDlg::OnPatientChanged);
    connect(m_ui->saveAndPrintButton, &QPushButton::clicked, this, &CMCDlg::OnSaveAndPrint);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CMCDlg::reject);
}

CMCDlg::~CMCDlg() = default;

void CMCDlg::OnTypeChanged()
{
    const bool certificate = m_ui->typeCombo->currentIndex() == CMCItem::MedicalCertificate;
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->numOfDaysEdit), static_cast<QWidget *>(m_ui->fromDateEdit),
          static_cast<QWidget *>(m_ui->toDateEdit)})
        control->setEnabled(certificate);
    m_ui->startTimeEdit->setEnabled(!certificate);
    m_ui->endTimeEdit->setEnabled(!certificate);
}

void CMCDlg::RefreshReference()
{
    // The number does not depend on the doctor; it is read again in case another desk issued one.
    QString company;
    qint32 counter = 0;
    Tools().GetCompanyMCInfo(company, counter);
    m_ui->refNumEdit->setText(vexa::ui::mc::ReferenceNumber(counter));
}

void CMCDlg::OnPatientChanged()
{
    m_ui->nricEdit->setText(vexa::ui::mc::ChosenPatientNric(*m_ui->patientCombo));
}

CMCItem CMCDlg::FormItem() const
{
    CMCItem item;
    item.ApptBkID = accounts::HasChosenEntry(*m_ui->doctorCombo)
                        ? m_ui->doctorCombo->currentData().toInt()
                        : -1;
    item.Type = accounts::HasChosenEntry(*m_ui->typeCombo) ? quint8(m_ui->typeCombo->currentIndex())
                                                           : quint8(255);
    item.PatientName = m_ui->patientCombo->currentText();
    item.NRIC = m_ui->nricEdit->text();
    item.RefNum = m_ui->refNumEdit->text();
    item.StartTime = m_ui->startTimeEdit->text();
    item.EndTime = m_ui->endTimeEdit->text();
    item.NumOfDays = vexa::ui::mc::ReadNumOfDays(m_ui->numOfDaysEdit->text());
    item.Date = m_date;
    item.FromDate = m_from;
    item.ToDate = m_to;
    return item;
}

void CMCDlg::OnSaveAndPrint()
{
    const CMCItem item = FormItem();
    // Without a type the document would be stored as neither kind, printed as a time chit and
    // listed as void.
    if (item.Type > CMCItem::TimeChit) {
        QMessageBox::warning(this, QStringLiteral("Save and Print"),
                             QStringLiteral("Please select the type: MC or Time Chit."));
        return;
    }
    // A document that was not saved is not printed; the engine has said why, and the form stays.
    if (Tools().AddMC(item) != CAccountsManager::Ok)
        return;
    vexa::ui::PreviewAndPrint(this, vexa::ui::MCPrintout(item));
    accept(); // saved, whether or not it was printed
}
