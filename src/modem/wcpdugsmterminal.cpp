#include "wcpdugsmterminal.h"

#include "core/configmanager.h"
#include "core/debugtool.h"

#include <array>
#include <thread>

using vexa::platform::StopEvent;

const QByteArray CWcPDUGSMTerminal::EchoOff = "ATE0\r";
const QByteArray CWcPDUGSMTerminal::PduMode = "AT+CMGF=0\r";
const QByteArray CWcPDUGSMTerminal::RouteNewMessages = "AT+CNMI=2,2,0,0,0\r";
const QByteArray CWcPDUGSMTerminal::ShowCaller = "AT+CLIP=1\r";
const QByteArray CWcPDUGSMTerminal::ListUnread = "AT+CMGL=0\r";
const QByteArray CWcPDUGSMTerminal::StopRouting = "AT+CNMI=0,0,0,0,0\r";
const QByteArray CWcPDUGSMTerminal::HangUpCall = "ATH\r";
const QByteArray CWcPDUGSMTerminal::SignalQuery = "AT+CSQ\r";

QByteArray CWcPDUGSMTerminal::DeleteCommand(char mode)
{
    static const char *const flags[] = {"1,4", "1,1", "1,2"};
    QByteArray command = "AT+CMGD=";
    if (mode >= 0 && mode <= 2)
        command += flags[int(mode)];
    return command + '\r';
}

CWcPDUGSMTerminal::CWcPDUGSMTerminal(GSMTerminalServices services, DecoderVariant variant)
    : CGSMTerminal(std::move(services)), m_decoder(m_services, variant)
{
}

CWcPDUGSMTerminal::~CWcPDUGSMTerminal()
{
    m_inboxThread.Stop();
    m_outboxThread.Stop();
}

int CWcPDUGSMTerminal::Init(const QString &configFile, int index, int comPort, const QString &imsi,
                            const QString &model)
{
    m_model = model;
    m_configFile = configFile;
    m_index = index;
    m_imsi = imsi;
    m_comPort = comPort;

    const auto config = CConfigManager(configFile).TakeSnapshot();
    const QString section = "GSMTerminal";
    int autoDelete = 0;
    int checkSignal = 0;
    for (auto [key, value] : {std::pair{"Baud", &m_baud}, std::pair{"DataBit", &m_dataBits},
                              std::pair{"StopBit", &m_stopBits}, std::pair{"Parity", &m_parity},
                              std::pair{"AutoDelete", &autoDelete}})
        if (const int result = config.ReadInt(section, key, 0, *value))
            return result;
    m_autoDelete = autoDelete != 0;
    m_checkSignal = config.ReadInt(section, "CheckSignal", 0, checkSignal) ? 1 : checkSignal != 0;

    if (const int result = OpenPort())
        return result;
    const int decoderResult = m_decoder.Init(this);

    const QString terminal = QString::number(m_index);
    m_inboxThread.Start(
        "GSMInBox" + terminal, m_services.timings.inboxPeriod, [this] { InboxCycle(); },
        [this, terminal] {
            Log(CDebugTool::Note,
                QString("GSMCheckInBox Thread of Terminal %1 exited").arg(terminal));
        });
    m_outboxThread.Start(
        "GSMOutBox" + terminal, m_services.timings.outboxPeriod, [this] { CheckOutBox(); },
        [this, terminal] {
            Log(CDebugTool::Note,
                QString("GSMCheckOutBox Thread of Terminal %1 exited").arg(terminal));
        });
    return decoderResult;
}

int CWcPDUGSMTerminal::OpenPort()
{
    if (!m_port.Open(m_comPort, m_baud, quint8(m_dataBits), quint8(m_stopBits), quint8(m_parity),
                     true, 1))
        return 204;
    const GSMTerminalTimings &t = m_services.timings;
    const std::pair<const QByteArray &, std::chrono::milliseconds> opening[]
        = {{EchoOff, t.afterEchoOff},
           {PduMode, t.afterPduMode},
           {RouteNewMessages, t.afterIndications},
           {ShowCaller, t.afterCallerId},
           {ListUnread, std::chrono::milliseconds(0)}};
    for (const auto &[command, pause] : opening) {
        Send(command, false);
        std::this_thread::sleep_for(pause);
    }
    return 0;
}

void CWcPDUGSMTerminal::ClosePort()
{
    {
        std::lock_guard lock(m_portLock);
        Send(StopRouting, true);
        std::this_thread::sleep_for(m_services.timings.afterClose);
    }
    // Joined here rather than only told to stop, so the owner may destroy the driver next.
    m_inboxThread.Stop();
    m_outboxThread.Stop();
    m_decoder.Reset();
    if (m_port.IsOpened())
        m_port.Close();
}

void CWcPDUGSMTerminal::ReadPort()
{
    // A buffer of the call's own: the port may be closed by another thread meanwhile.
    std::array<char, ReadBufferSize> buffer{};
    const int count = m_port.ReadData(buffer.data(), buffer.size() - 1); // keeps the final NUL
    if (count > 0) {
        Log(CDebugTool::Routine,
            QString("Receiving command %1").arg(QString::fromLocal8Bit(buffer.data(), count)));
        m_decoder.AppendData(buffer.data());
    }
    m_decoder.Decode();
    if (m_hangUpPending)
        TryHangUp();
}

int CWcPDUGSMTerminal::DeleteMessages(char mode)
{
    std::lock_guard lock(m_portLock);
    Send(DeleteCommand(mode), true);
    return m_inboxThread.StopSignal().Wait(m_services.timings.replyTimeout) ? 1 : 0;
}

int CWcPDUGSMTerminal::CheckSignal()
{
    std::lock_guard lock(m_portLock);
    Send(SignalQuery, true);
    const int result = m_inboxThread.StopSignal().Wait(m_services.timings.replyTimeout) ? 1 : 0;
    std::this_thread::sleep_for(m_services.timings.afterSignal);
    return result;
}

void CWcPDUGSMTerminal::HangUp()
{
    // Called by the decoder on the polling thread. Waiting here for a send that holds the port
    // would stop the polling, so the send's own +CMGS: could not be read: the send would time out
    // and go out again. The hang-up waits for the port on later polls instead.
    m_hangUpPending = true;
    TryHangUp();
}

void CWcPDUGSMTerminal::TryHangUp()
{
    std::unique_lock lock(m_portLock, std::try_to_lock);
    if (!lock.owns_lock() || !m_hangUpPending.exchange(false))
        return;
    Send(HangUpCall, false);
    std::this_thread::sleep_for(m_services.timings.afterHangUp);
}

void CWcPDUGSMTerminal::Send(const QByteArray &command, bool log)
{
    m_port.SendData(command.constData(), int(command.size()));
    if (log)
        Log(CDebugTool::Routine, QString("Sending command %1").arg(QString::fromLatin1(command)));
}

void CWcPDUGSMTerminal::InboxCycle()
{
    CheckInBox();
    if (m_reopenCounter < 500) {
        ++m_reopenCounter;
    } else {
        if (GetAutoReopenCOM())
            ReopenPort();
        m_reopenCounter = 0;
    }
    if (m_deleteCounter < 1000) {
        ++m_deleteCounter;
    } else {
        m_deleteCounter = 0;
        if (GetAutoDelete() && DeleteMessages(2) == 1)
            return;
    }
    if (m_signalCounter < 100) {
        ++m_signalCounter;
    } else {
        m_signalCounter = 0;
        if (m_services.sendingHeld)
            SetSendWindow(!m_services.sendingHeld());
        if (m_checkSignal && CheckSignal() == 1)
            return;
    }
}

void CWcPDUGSMTerminal::CheckInBox()
{
    const std::vector<SMS_RCV_ITEM> work = m_inBox.TakeAll();
    const bool server = m_services.serverMode && m_services.serverMode();
    for (const SMS_RCV_ITEM &item : work) {
        if (server && m_services.forwardIncoming)
            m_services.forwardIncoming(item);
        if (m_services.postReceived)
            m_services.postReceived(item);
        if (m_services.addTransaction)
            m_services.addTransaction(
                {item.AgentID, 1, item.Message, item.Sender, 1, m_imsi, item.ReceivedTime});
    }
    if (!work.empty() && m_services.notifyNewSMS)
        m_services.notifyNewSMS(int(work.size()));
}
