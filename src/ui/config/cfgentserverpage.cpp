/*
 * Edits the server's listening port, the route-to-all-agents switch and the validity period. The
 * constructor limits and tracks the fields, Load copies the external interface manager's values
 * in, and Apply writes all three back in that order.
 */
#include "cfgentserverpage.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "ui_cfgentserverpage.h"

using vexa::ui::config::NumberValue;
using vexa::ui::config::PageKind;

CCfgEntServerPage::CCfgEntServerPage(QWidget *parent)
    : CCfgPage(PageKind::ServerSettings, parent), m_ui(std::make_unique<Ui::CCfgEntServerPage>())
{
    m_ui->setupUi(this);
    // Validate refuses a port outside 0 to 65535 and a validity outside 1 to 255, so the values
    // Apply casts to int and quint8 fit.
    AddNumberField(m_ui->portEdit, 0, 65535);
    AddNumberField(m_ui->validityEdit, 1, 255);
    TrackText(m_ui->portEdit);
    TrackText(m_ui->validityEdit);
    TrackClick(m_ui->routeAllCheck, [this] {
        return int(m_ui->routeAllCheck->isChecked()) != Interfaces()->GetRouteToAllAgent();
    });
}

CCfgEntServerPage::~CCfgEntServerPage() = default;

void CCfgEntServerPage::Load()
{
    const CEIManager *eim = Interfaces();
    m_ui->portEdit->setText(QString::number(eim->GetServerPortNum()));
    m_ui->routeAllCheck->setChecked(eim->GetRouteToAllAgent() != 0);
    m_ui->validityEdit->setText(QString::number(eim->GetValidityPeriod()));
}

void CCfgEntServerPage::Apply()
{
    CEIManager *eim = Interfaces();
    eim->SetServerPortNum(int(NumberValue(m_ui->portEdit->text())));
    eim->SetRouteToAllAgent(m_ui->routeAllCheck->isChecked() ? 1 : 0);
    eim->SetValidityPeriod(quint8(NumberValue(m_ui->validityEdit->text())));
}
