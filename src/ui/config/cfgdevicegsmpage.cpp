#include "cfgdevicegsmpage.h"

#include "eim/eimanager.h"
#include "eim/extinterface.h"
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
    AddNumberField(m_ui->retriesEdit, 0, 255);
    AddNumberField(m_ui->subMsgEdit, 1, 255);
    m_ui->quotaEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,10}")), m_ui->quotaEdit));
    for (QLineEdit *edit :
         {m_ui->retriesEdit, m_ui->numberRangeEdit, m_ui->quotaEdit, m_ui->subMsgEdit})
        TrackText(edit);
    TrackSelection(m_ui->quotaTypeCombo);
    TrackClick(m_ui->concatGroup, [this] {
        return int(m_ui->concatGroup->isChecked()) != Interfaces()->GetSupportConcat();
    });
    const QRadioButton *radios[]{m_ui->noSchemeRadio, m_ui->rangeRadio, m_ui->quotaRadio};
    for (int scheme = 0; scheme < 3; ++scheme)
        connect(radios[scheme], &QRadioButton::clicked, this, [this, scheme] {
            EnableSchemeFields(scheme);
            MarkModified();
        });
    connect(m_ui->terminalCombo, &QComboBox::currentIndexChanged, this,
            &CCfgDeviceGSMPage::ShowTerminal);
    connect(m_ui->refreshButton, &QPushButton::clicked, this, &CCfgDeviceGSMPage::ShowTerminal);
}

CCfgDeviceGSMPage::~CCfgDeviceGSMPage() = default;

void CCfgDeviceGSMPage::Load()
{
    const CEIManager *eim = Interfaces();
    m_ui->retriesEdit->setText(QString::number(eim->GetNumOfRetry()));
    const int count = eim->GetCount(ExtInterfaceName::GSMTerminalManager);
    m_ui->terminalCountEdit->setText(QString::number(count));
    m_ui->concatGroup->setChecked(eim->GetSupportConcat() != 0);
    m_ui->subMsgEdit->setText(QString::number(eim->GetTotalSubMsg()));
    m_ui->terminalCombo->clear();
    for (int index = 0; index < count; ++index)
        m_ui->terminalCombo->addItem(QString::number(index));
    m_ui->terminalCombo->setCurrentIndex(count > 0 ? 0 : -1);
    ShowTerminal();
}

void CCfgDeviceGSMPage::ShowTerminal()
{
    const int index = m_ui->terminalCombo->currentIndex();
    TerminalSettings settings;
    BalanceLoad balance;
    int signal = -1;
    int queue = 0;
    if (index >= 0) {
        ReadTerminalSettings(index, settings);
        ReadBalanceLoad(index, balance);
        const CEIManager *eim = Interfaces();
        signal = eim->GetTerminalSignal(index);
        queue = eim->GetTerminalQueueCount(index);
    }
    m_ui->portEdit->setText(QString::number(unsigned(settings.port)));
    m_ui->baudEdit->setText(QString::number(unsigned(settings.baud)));
    m_ui->dataBitEdit->setText(QString::number(unsigned(settings.dataBit)));
    // A code outside the table leaves its field as it was.
    if (const QString text = StopBitText(settings.stopBit); !text.isEmpty())
        m_ui->stopBitEdit->setText(text);
    if (const QString text = ParityText(settings.parity); !text.isEmpty())
        m_ui->parityEdit->setText(text);
    m_ui->signalEdit->setText(QString::number(signal));
    m_ui->queueEdit->setText(QString::number(queue));
    m_ui->imsiEdit->setText(balance.imsi);
    ShowScheme(balance.scheme);
    m_ui->numberRangeEdit->setText(balance.numberRanges);
    SelectIndex(m_ui->quotaTypeCombo, balance.quotaType);
    m_ui->quotaEdit->setText(QString::number(balance.maxQuota));
}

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

int CCfgDeviceGSMPage::SelectedScheme() const
{
    if (m_ui->rangeRadio->isChecked())
        return 1;
    if (m_ui->quotaRadio->isChecked())
        return 2;
    return 0;
}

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
    eim->SetNumOfRetry(quint8(NumberValue(m_ui->retriesEdit->text())));
    eim->SetSupportConcat(m_ui->concatGroup->isChecked() ? 1 : 0);
    eim->SetTotalSubMsg(quint8(NumberValue(m_ui->subMsgEdit->text())));

    BalanceLoad record;
    record.terminalIndex = m_ui->terminalCombo->currentIndex();
    record.imsi = m_ui->imsiEdit->text();
    record.scheme = SelectedScheme();
    record.numberRanges = m_ui->numberRangeEdit->text();
    record.quotaType = SelectedIndex(m_ui->quotaTypeCombo);
    record.maxQuota = int(NumberValue(m_ui->quotaEdit->text()));
    if (record.terminalIndex >= 0 && !record.imsi.isEmpty())
        StoreBalanceLoad(record);
}

// The terminal manager does not report serial settings or keep balance-load records yet: a
// terminal shows the settings and the empty record of one that has none, and nothing is stored.
void CCfgDeviceGSMPage::ReadTerminalSettings(int, TerminalSettings &) {}

void CCfgDeviceGSMPage::ReadBalanceLoad(int, BalanceLoad &) {}

void CCfgDeviceGSMPage::StoreBalanceLoad(const BalanceLoad &) {}
