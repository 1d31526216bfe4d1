#include "gsmterminal.h"

#include "core/debugtool.h"

#include <chrono>

CGSMTerminal::CGSMTerminal(GSMTerminalServices services) : m_services(std::move(services))
{
    m_pauseGate.Set();
    m_sendWindow.Set();
}

int CGSMTerminal::Init(const QString &, int, int, const QString &, const QString &)
{
    return 0;
}

int CGSMTerminal::DeleteMessages(char)
{
    return 0;
}

int CGSMTerminal::CheckSignal()
{
    return 0;
}

int CGSMTerminal::GetPendingCount() const
{
    return m_outBox.GetCount() + m_outBoxWorkCount.load() + m_sysOutBox.GetCount()
           + m_sysOutBoxWorkCount.load();
}

void CGSMTerminal::ReopenPort()
{
    std::lock_guard lock(m_portLock);
    m_port.Close();
    Log(CDebugTool::Routine, QString("Closing COM port %1").arg(m_comPort));
    const int result = OpenPort();
    Log(CDebugTool::Routine,
        QString("Reopening COM port %1 %2").arg(m_comPort).arg(result == 0 ? "SUCCESS" : "FAILED"));
}

void CGSMTerminal::SetSendWindow(bool allowed)
{
    if (allowed)
        m_sendWindow.Set();
    else
        m_sendWindow.Reset();
}

void CGSMTerminal::Pause()
{
    m_pauseGate.Reset();
    m_running = 0;
}

void CGSMTerminal::Resume()
{
    m_pauseGate.Set();
    m_running = 1;
}

void CGSMTerminal::GetTraffic(std::vector<QString> &out) const
{
    out.clear();
    const auto appendQueued = [&out](CMailBox<SMS_ITEM> &box) {
        box.WithLock([&out](const std::vector<SMS_ITEM> &items) {
            for (const SMS_ITEM &item : items)
                out.insert(out.end(), item.Numbers.begin(), item.Numbers.end());
        });
    };
    {
        std::lock_guard lock(m_sysTrafficLock);
        out.insert(out.end(), m_sysTraffic.begin(), m_sysTraffic.end());
    }
    appendQueued(m_sysOutBox);
    {
        std::lock_guard lock(m_trafficLock);
        out.insert(out.end(), m_traffic.begin(), m_traffic.end());
    }
    appendQueued(m_outBox);
}

bool CGSMTerminal::SendingAllowed(int fromHour, int fromMin, int toHour, int toMin, int hour,
                                  int minute)
{
    const unsigned from = unsigned(fromHour * 100 + fromMin);
    const unsigned to = unsigned(toHour * 100 + toMin);
    const unsigned now = unsigned(hour * 100 + minute);
    if (toHour < fromHour)
        return now < from && now > to;
    return now < from || now > to;
}

bool CGSMTerminal::WaitForGate(const vexa::platform::StopEvent &gate,
                               const vexa::platform::StopEvent &stop) const
{
    // The gate has no time limit of its own; looking at the stop event between short waits lets
    // the thread end while it is paused.
    while (!gate.Wait(std::chrono::milliseconds(50)))
        if (stop.IsSet())
            return false;
    return true;
}

void CGSMTerminal::Log(int level, const QString &text) const
{
    if (m_services.log)
        m_services.log(level, text);
}

void CGSMTerminal::AppendNumbers(QStringList &out, const std::vector<SMS_ITEM> &items, size_t from)
{
    for (size_t i = from; i < items.size(); ++i)
        out.append(items[i].Numbers);
}
