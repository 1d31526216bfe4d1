/*
 * Runs a periodic host check on a worker thread. Start loads the host, recipient and message from
 * Network.ini, initialises the echo and starts the worker, which calls CheckHost every period.
 * CheckHost counts failed echoes and hands one alert to the sender once the count reaches three.
 */
#include "icmp.h"

#include "configmanager.h"
#include "resourcehandler.h"

#include "platform/clock.h"

CICMP::CICMP(std::unique_ptr<IHostEcho> echo, AlertSender sender, std::chrono::milliseconds period)
    : m_echo(std::move(echo)), m_sender(std::move(sender)), m_period(period)
{
}

CICMP::~CICMP()
{
    Stop();
}

void CICMP::LoadSettings()
{
    const CConfigManager network(QStringLiteral("Network.ini"));
    const QString section = QStringLiteral("General");
    m_host = network.String(section, QStringLiteral("Host"));
    m_recipient = network.String(section, QStringLiteral("Recipient"));
    m_message = network.String(section, QStringLiteral("Message"));
}

unsigned CICMP::Start()
{
    if (m_started || !m_echo)
        return 0;
    LoadSettings();
    // A nonzero Init code returns before the worker starts, which leaves m_started false, so Stop
    // will not call CleanUp.
    if (const unsigned code = m_echo->Init())
        return code;
    m_echo->SetDestinationAddr(m_host.toLatin1());
    m_started = m_worker.Start(QStringLiteral("Host Monitor"), m_period, [this] { CheckHost(); });
    return 0;
}

void CICMP::Stop()
{
    m_worker.Stop();
    // The echo is closed only once the worker has left: no echo runs while its socket closes.
    if (m_started) {
        m_echo->CleanUp();
        m_started = false;
    }
}

void CICMP::CheckHost()
{
    if (m_echo->SendEcho())
        return;
    // A success never resets the count, so three failures spread over any length of time trigger
    // the alert.
    ++m_failures;
    if (m_failures < 3 || m_alertSent)
        return;
    HostAlert alert;
    alert.InterfaceName = CResourceHandler::GetInstance()->GetMode() == CResourceHandler::Agent
                              ? QStringLiteral("VexaAgent")
                              : QStringLiteral("GSMTerminalManager");
    alert.SubmitTime = vexa::platform::Clock::Now();
    alert.Message = m_message;
    alert.Recipient = m_recipient;
    if (m_sender && m_sender(alert))
        m_alertSent = 1;
}
