/*
 * Shows the HTTP SMS settings held by the resource handler and asks the gateway for its credit.
 * Load fills the default-device combo with the message types and then calls RefreshCredit.
 * RefreshCredit runs GetBalance on the global thread pool and posts the answer back to the main
 * thread, where ShowCredit fills in the amount and enables refresh again. The account name is only
 * shown; Apply writes the sender, the default device and the TLS flag.
 */
#include "cfgdevicehttpsmspage.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "ui/widgets/messagetypes.h"
#include "ui_cfgdevicehttpsmspage.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

using vexa::ui::config::PageKind;

CCfgDeviceHTTPSMSPage::CCfgDeviceHTTPSMSPage(QWidget *parent)
    : CCfgPage(PageKind::HTTPSMS, parent), m_ui(std::make_unique<Ui::CCfgDeviceHTTPSMSPage>())
{
    m_ui->setupUi(this);
    TrackText(m_ui->senderEdit);
    TrackSelection(m_ui->defaultDeviceCombo);
    TrackClick(m_ui->useTLSCheck, [this] {
        // Only a stored value of exactly 1 counts as TLS on, as in Load; Apply writes 1 or 0.
        return m_ui->useTLSCheck->isChecked() != (Handler()->GetHTTPSMSUseTLS() == 1);
    });
    connect(m_ui->refreshButton, &QPushButton::clicked, this,
            &CCfgDeviceHTTPSMSPage::RefreshCredit);
}

CCfgDeviceHTTPSMSPage::~CCfgDeviceHTTPSMSPage() = default;

void CCfgDeviceHTTPSMSPage::Load()
{
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    m_ui->accountEdit->setText(handler->GetHTTPSMSUsername());
    m_ui->senderEdit->setText(handler->GetHTTPSMSSender());
    vexa::ui::FillMessageTypes(m_ui->defaultDeviceCombo);
    vexa::ui::SelectMessageType(m_ui->defaultDeviceCombo, handler->GetHTTPSMSDefaultDevice());
    m_ui->useTLSCheck->setChecked(handler->GetHTTPSMSUseTLS() == 1);
    RefreshCredit();
}

void CCfgDeviceHTTPSMSPage::RefreshCredit()
{
    const CEIManager *eim = CResourceHandler::GetInstance()->GetEIManager();
    // A missing manager and a missing HTTP SMS interface both lead to Not Available.
    std::shared_ptr<CExtInterface> gateway
        = eim ? eim->GetExtInterface(ExtInterfaceName::HTTPSMS) : nullptr;
    if (!gateway) {
        ShowCredit(QStringLiteral("Not Available"));
        return;
    }
    m_ui->amountEdit->clear();
    // The button stays disabled until ShowCredit runs, which keeps repeated presses from starting
    // more queries.
    m_ui->refreshButton->setEnabled(false);
    // The program waits for these queries before it stops the managers they use.
    QPointer<CCfgDeviceHTTPSMSPage> page(this);
    // The gateway pointer is moved into the task so the interface stays alive while GetBalance
    // runs. The QPointer becomes null if the page is destroyed meanwhile.
    QThreadPool::globalInstance()->start([page, gateway = std::move(gateway)] {
        QString credit;
        gateway->GetBalance(credit);
        // The answer is queued to qApp, which lives in the main thread, so ShowCredit runs there
        // and only if the page still exists.
        QMetaObject::invokeMethod(
            qApp,
            [page, credit] {
                if (page)
                    page->ShowCredit(credit);
            },
            Qt::QueuedConnection);
    });
}

void CCfgDeviceHTTPSMSPage::ShowCredit(const QString &text)
{
    m_ui->amountEdit->setText(text);
    m_ui->refreshButton->setEnabled(true);
}

void CCfgDeviceHTTPSMSPage::Apply()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetHTTPSMSSender(m_ui->senderEdit->text());
    // The default device is stored as the selected combo index.
    handler->SetHTTPSMSDefaultDevice(SelectedIndex(m_ui->defaultDeviceCombo));
    handler->SetHTTPSMSUseTLS(m_ui->useTLSCheck->isChecked() ? 1 : 0);
}
