/*
 * Shows the interface manager's modem settings and the state of one GSM terminal chosen by index.
 * On Apply it writes the modem settings and that terminal's balance-load record. Load fills the
 * index list with 0 to count−1 and calls ShowTerminal, which reads the settings, balance, signal
 * and queue for the chosen index, or shows defaults when no index is chosen. The scheme radios and
 * ShowScheme both go through EnableSchemeFields, which lets SchemeEnables decide which of the
 * number-range and quota fields can be used. Apply builds the record from the fields as shown for
 * the current index.
 */
#include "cfgdevicegsmpage.h"

#include "eim/eimanager.h"
#include "eim/extinterface.h"
#include "eim/gsmterminalinfo.h"
#include "eim/permonthquotaterminal.h"
#include "ui_cfgdevicegsmpage.h"

#include <QRegularExpressionValidator>

using vexa::ui::config::NumberValue;
using vexa::ui::config::PageKind;
using vexa::ui::config::ParityText;
using vexa::ui::config::SchemeEnables;
using vexa::ui::config::StopBitText;

CCfgDeviceGSMPage::CCfgDeviceGSMPage(QWidget *parent)
    : CCfgPage(PageKind::GSMTerminal, parent), m_ui(std::make_unique<Ui::CCfgDeviceGSMPage>())
{
    m_ui->setupUi(this);
    // The retries range (0–255) and the parts range (1–255) match the quint8 casts in Apply.
    AddNumberField(m_ui->retriesEdit, 0, 255);
    AddNumberField(m_ui->subMsgEdit, 1, 255);
    // The quota accepts an optional minus sign and up to ten digits; an empty text or a lone minus
    // sign also passes.
    m_ui->quotaEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,10}")), m_ui->quotaEdit));
    for (QLineEdit *edit :
         {m_ui->retriesEdit, m_ui->numberRangeEdit, m_ui->quotaEdit, m_ui->subMsgEdit})
        TrackText(edit);
    TrackSelection(m_ui->quotaTypeCombo);
    TrackClick(m_ui->concatGroup, [this] {
        return int(m_ui->concatGroup->isChecked()) != Interfaces()->GetSupportConcat();
    });
    // The loop index is also the scheme code, so the radios must stay in the order none (0), range
    // (1), quota (2), the same order ShowScheme and SelectedScheme use.
    const QRadioButton *radios[]{m_ui->noSchemeRadio, m_ui->rangeRadio, m_ui->quotaRadio};
    for (int scheme = 0; scheme < 3; ++scheme)
        connect(radios[scheme], &QRadioButton::clicked, this, [this, scheme] {
            EnableSchemeFields(scheme);
            MarkModified();
        });
    // Changing the index or pressing refresh runs ShowTerminal again for the current index, which
    // also reads the signal and queue count anew.
    connect(m_ui->terminalCombo, &QComboBox::currentIndexChanged, this,
            &CCfgDeviceGSMPage::ShowTerminal);
    connect(m_ui->refreshButton, &QPushButton::clicked, this, &CCfgDeviceGSMPage::ShowTerminal);
}

CCfgDeviceGSMPage::~CCfgDeviceGSMPage() = default;

void CCfgDeviceGSMPage::Load()
{
    const CEIManager *eim = Interfaces();
    m_ui->retriesEdit->setText(QString::number(eim->GetNumOfRetry()));
    // count is the number of GSM terminals the manager reports; entry i in the list stands for
    // terminal index i.
    const int count = eim->GetCount(ExtInterfaceName::GSMTerminalManager);
    m_ui->terminalCountEdit->setText(QString::number(count));
    m_ui->concatGroup->setChecked(eim->GetSupportConcat() != 0);
    m_ui->subMsgEdit->setText(QString::number(eim->GetTotalSubMsg()));
    m_ui->terminalCombo->clear();
    for (int index = 0; index < count; ++index)
        m_ui->terminalCombo->addItem(QString::number(index));
    // With no terminals nothing is selected, so ShowTerminal shows its defaults.
    m_ui->terminalCombo->setCurrentIndex(count > 0 ? 0 : -1);
    ShowTerminal();
}

void CCfgDeviceGSMPage::ShowTerminal()
{
    const int index = m_ui->terminalCombo->currentIndex();
    // With no terminal selected, the fields show default-constructed settings and balance, a
    // signal of -1 and a queue of 0.
    CGSMTerminalInfo settings;
    CPerMonthQuotaTerminal balance;
    int signal = -1;
    int queue = 0;
    if (index >= 0) {
        const CEIManager *eim = Interfaces();
        eim->GetTerminalSettings(settings, index);
        eim->GetBalanceLoadInfo(balance, index);
        signal = eim->GetTerminalSignal(index);
        queue = eim->GetTerminalQueueCount(index);
    }
    m_ui->portEdit->setText(QString::number(unsigned(settings.ComPort)));
    m_ui->baudEdit->setText(QString::number(unsigned(settings.Baud)));
    m_ui->dataBitEdit->setText(QString::number(unsigned(settings.DataBit)));
    // A code outside the table leaves its field as it was.
    if (const QString text = StopBitText(settings.StopBit); !text.isEmpty())
        m_ui->stopBitEdit->setText(text);
    if (const QString text = ParityText(settings.Parity); !text.isEmpty())
        m_ui->parityEdit->setText(text);
    m_ui->signalEdit->setText(QString::number(signal));
    m_ui->queueEdit->setText(QString::number(queue));
    m_ui->imsiEdit->setText(balance.IMSI);
    ShowScheme(balance.Scheme);
    m_ui->numberRangeEdit->setText(balance.NumberRange);
    SelectIndex(m_ui->quotaTypeCombo, balance.QuotaBasedType);
    m_ui->quotaEdit->setText(QString::number(balance.MaxQuota));
}

// Auto-exclusion is switched off while the buttons are set, because Qt will not uncheck a checked
// auto-exclusive button through setChecked(false). Without this, the previous terminal's scheme
// would stay checked.
void CCfgDeviceGSMPage::ShowScheme(int scheme)
{
    // A scheme outside the three buttons checks none of them.
    m_ui->noSchemeRadio->setAutoExclusive(false);
    m_ui->rangeRadio->setAutoExclusive(false);
    m_ui->quotaRadio->setAutoExclusive(false);
    m_ui->noSchemeRadio->setChecked(scheme == 0);
    m_ui->rangeRadio->setChecked(scheme == 1);
    m_ui->quotaRadio->setChecked(scheme == 2);
    m_ui->noSchemeRadio->setAutoExclusive(true);
    m_ui->rangeRadio->setAutoExclusive(true);
    m_ui->quotaRadio->setAutoExclusive(true);
    EnableSchemeFields(scheme);
}

// Reads the radios back as 1 or 2, or as 0 when neither is checked; after an unknown scheme, Apply
// therefore stores 0.
int CCfgDeviceGSMPage::SelectedScheme() const
{
    if (m_ui->rangeRadio->isChecked())
        return 1;
    if (m_ui->quotaRadio->isChecked())
        return 2;
    return 0;
}

// SchemeEnables decides, for each scheme, whether the number-range edit and the four quota widgets
// are enabled. The casts give the initializer list a single element type.
void CCfgDeviceGSMPage::EnableSchemeFields(int scheme)
{
    const auto enables = SchemeEnables(scheme);
    m_ui->numberRangeEdit->setEnabled(enables.numberRange);
    for (QWidget *quota :
         {static_cast<QWidget *>(m_ui->quotaTypeLabel),
          static_cast<QWidget *>(m_ui->quotaTypeCombo), static_cast<QWidget *>(m_ui->quotaLabel),
          static_cast<QWidget *>(m_ui->quotaEdit)})
        quota->setEnabled(enables.quota);
}

void CCfgDeviceGSMPage::Apply()
{
    CEIManager *eim = Interfaces();
    // Both values are narrowed to quint8, which the 0–255 field ranges allow.
    eim->SetNumOfRetry(quint8(NumberValue(m_ui->retriesEdit->text())));
    eim->SetSupportConcat(m_ui->concatGroup->isChecked() ? 1 : 0);
    eim->SetTotalSubMsg(quint8(NumberValue(m_ui->subMsgEdit->text())));

    // The record is built from what the page shows, so Apply sends the edited fields together with
    // the IMSI read for the selected terminal.
    CPerMonthQuotaTerminal record;
    record.TerminalIndex = m_ui->terminalCombo->currentIndex();
    record.IMSI = m_ui->imsiEdit->text();
    record.Scheme = SelectedScheme();
    record.NumberRange = m_ui->numberRangeEdit->text();
    record.QuotaBasedType = quint8(SelectedIndex(m_ui->quotaTypeCombo));
    record.MaxQuota = int(NumberValue(m_ui->quotaEdit->text()));
    // A record without a SIM identity would be found by no modem.
    if (record.TerminalIndex >= 0 && !record.IMSI.isEmpty())
        eim->UpdateBalanceLoad(record);
}
