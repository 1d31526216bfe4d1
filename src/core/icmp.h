#pragma once

#include "platform/workerthread.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// One ICMP echo to the watched host, as the socket library's CICMPManager sends it.
class IHostEcho
{
public:
    virtual ~IHostEcho() = default;
    // 0, or the socket library's code: 10001 no socket, 10013 no time-out.
    virtual unsigned Init() = 0;
    virtual void SetDestinationAddr(const QByteArray &dottedAddress) = 0;
    // 1 when the host answered within its time-out, else 0.
    virtual int SendEcho() = 0;
    virtual void CleanUp() = 0;
};

// The alert the monitor sends: an SMS job (type 3) for one number, in GSM text (coding 0).
struct HostAlert
{
    QString InterfaceName; // "VexaAgent" in agent mode, else "GSMTerminalManager"
    QDateTime SubmitTime;
    int JobType = 3;
    QString Message;
    quint8 Coding = 0;
    QString Recipient;
};

// Watches one host: an ICMP echo at once and then every period; after the third failed echo in
// its life it sends one SMS alert, to Network.ini [General] Recipient with its Message. The alert
// goes only while the external interface manager runs; when it does not, the alert is tried
// again at the next failure. Core cannot see that manager: the monitor is given its echo, the
// sender of its alert and its period.
class CICMP
{
public:
    static constexpr std::chrono::milliseconds DefaultPeriod{2000};
    // Hands the alert to the external interface manager; false when it is not started (nothing
    // was sent).
    using AlertSender = std::function<bool(const HostAlert &)>;

    CICMP(std::unique_ptr<IHostEcho> echo, AlertSender sender,
          std::chrono::milliseconds period = DefaultPeriod);
    virtual ~CICMP(); // stops
    CICMP(const CICMP &) = delete;
    CICMP &operator=(const CICMP &) = delete;

    // Reads Network.ini, prepares the echo and starts the worker: 0, or the echo's code (10001,
    // 10013) with nothing started.
    unsigned Start();
    // Ends the worker (waiting for it), then closes the echo.
    void Stop();

    QString GetHost() const { return m_host; }
    QString GetRecipient() const { return m_recipient; }
    QString GetMessage() const { return m_message; }
    int GetFailures() const { return m_failures; }
    int IsAlertSent() const { return m_alertSent; }
    bool IsRunning() const { return m_worker.IsRunning(); }

private:
    void LoadSettings();
    void CheckHost();

    std::unique_ptr<IHostEcho> m_echo;
    AlertSender m_sender;
    std::chrono::milliseconds m_period;
    std::atomic<int> m_failures{0}; // never lowered
    std::atomic<int> m_alertSent{0};
    bool m_started = false;
    QString m_recipient;
    QString m_host;
    QString m_message;
    vexa::platform::WorkerThread m_worker;
};
