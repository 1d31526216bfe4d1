/*
 * Edits the interface manager's agent settings and shows the agent's state and last heartbeat. The
 * settings are the agent's name, the server's port, IP and name, and whether the server is reached
 * by name or by IP. The two radios decide, through EnableServerFields, which of the name and IP
 * fields can be used. CheckRules accepts the IP field only when it is a dotted IPv4 address or
 * still equals the value last loaded or applied, which m_storedServerIP holds.
 */
#include "cfgentagentpage.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "ui_cfgentagentpage.h"

using vexa::ui::config::AgentStateText;
using vexa::ui::config::IsDottedIPv4;
using vexa::ui::config::NumberValue;
using vexa::ui::config::PageKind;

CCfgEntAgentPage::CCfgEntAgentPage(QWidget *parent)
    : CCfgPage(PageKind::AgentSettings, parent), m_ui(std::make_unique<Ui::CCfgEntAgentPage>())
{
    m_ui->setupUi(this);
    // The port is limited to the TCP range 0–65535.
    AddNumberField(m_ui->serverPortEdit, 0, 65535);
    for (QLineEdit *edit :
         {m_ui->agentNameEdit, m_ui->serverNameEdit, m_ui->serverPortEdit, m_ui->serverIPEdit})
        TrackText(edit);
    // A radio click switches the usable server field at once and marks the page modified.
    for (QRadioButton *radio : {m_ui->useNameRadio, m_ui->useIPRadio})
        connect(radio, &QRadioButton::clicked, this, [this] {
            EnableServerFields();
            MarkModified();
        });
    connect(m_ui->refreshButton, &QPushButton::clicked, this, &CCfgEntAgentPage::Refresh);
}

CCfgEntAgentPage::~CCfgEntAgentPage() = default;

void CCfgEntAgentPage::EnableServerFields()
{
    const bool byName = m_ui->useNameRadio->isChecked();
    m_ui->serverNameLabel->setEnabled(byName);
    m_ui->serverNameEdit->setEnabled(byName);
    m_ui->serverIPLabel->setEnabled(!byName);
    m_ui->serverIPEdit->setEnabled(!byName);
}

void CCfgEntAgentPage::Refresh()
{
    const CEIManager *eim = Interfaces();
    m_ui->statusEdit->setText(AgentStateText(eim->GetAgentState()));
    QString heartBeat = QStringLiteral("Nil"); // no agent interface, so no heart beat either
    eim->GetAgentLastHeartBeat(heartBeat);
    m_ui->heartBeatEdit->setText(heartBeat);
}

void CCfgEntAgentPage::Load()
{
    const CEIManager *eim = Interfaces();
    m_ui->serverPortEdit->setText(QString::number(eim->GetAgentPortNum()));
    m_ui->agentNameEdit->setText(eim->GetAgentName());
    // The stored IP is kept so that CheckRules lets it pass unchanged even when it is not in
    // dotted IPv4 form.
    m_storedServerIP = eim->GetServerIP1();
    m_ui->serverIPEdit->setText(m_storedServerIP);
    m_ui->serverNameEdit->setText(eim->GetServerIP2());
    const bool byName = eim->GetUseComputerName() != 0;
    m_ui->useNameRadio->setChecked(byName);
    m_ui->useIPRadio->setChecked(!byName);
    EnableServerFields();
    Refresh();
}

std::optional<CCfgPage::FieldError> CCfgEntAgentPage::CheckRules() const
{
    const QString address = m_ui->serverIPEdit->text();
    // The IP is checked even while the name radio is chosen, because Apply writes both fields.
    if (address == m_storedServerIP || IsDottedIPv4(address))
        return std::nullopt;
    return FieldError{QStringLiteral("Please enter the server's IP address as four numbers from 0 "
                                     "to 255 separated by dots, for example 192.168.1.20."),
                      m_ui->serverIPEdit};
}

void CCfgEntAgentPage::Apply()
{
    CEIManager *eim = Interfaces();
    eim->SetAgentPortNum(int(NumberValue(m_ui->serverPortEdit->text())));
    eim->SetAgentName(m_ui->agentNameEdit->text());
    eim->SetServerIP1(m_ui->serverIPEdit->text());
    eim->SetServerIP2(m_ui->serverNameEdit->text());
    eim->SetUseComputerName(m_ui->useNameRadio->isChecked() ? 1 : 0);
    // Once the applied text is remembered, later checks accept it without testing it again.
    m_storedServerIP = m_ui->serverIPEdit->text();
}
