#pragma once

#include "core/icmp.h"
#include "netspan/icmpmanager.h"

#include <memory>

// The host monitor's echo: the socket library's ICMP echo.
class CICMPEcho : public IHostEcho
{
public:
    unsigned Init() override { return m_manager.Init(); }
    void SetDestinationAddr(const QByteArray &dottedAddress) override
    {
        m_manager.SetDestinationAddr(dottedAddress.constData());
    }
    int SendEcho() override { return m_manager.SendEcho(); }
    void CleanUp() override { m_manager.CleanUp(); }
    std::string GetLastErrorText() const { return m_manager.GetLastErrorText(); }

private:
    CICMPManager m_manager;
};

// Hands the monitor's alert to the external interface manager as an SMS job (type 3) for the one
// number; false, with nothing sent, while the manager is not started.
bool SubmitHostAlert(const HostAlert &alert);

// A monitor as a start-up step would create it: the ICMP echo, alerts to the external interface
// manager, a check every 2000 ms. Nothing in the program creates one yet.
std::unique_ptr<CICMP> MakeHostMonitor();
