#include "wcpdugsmterminal.h"

#include "core/configmanager.h"
#include "core/debugtool.h"
#include "platform/clock.h"
#include "textmodereplies.h"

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

namespace {

ModemProfile ReferenceProfile(const GSMTerminalTimings &timings, const DecoderVariant &variant)
{
    ModemProfile profile = ModemProfile::WcPdu(timings);
    profile.decoder = variant;
    return profile;
}

} // namespace

CWcPDUGSMTerminal::CWcPDUGSMTerminal(GSMTerminalServices services, DecoderVariant variant)
    : CWcPDUGSMTerminal(services, ReferenceProfile(services.timings, variant))
{
}

CWcPDUGSMTerminal::CWcPDUGSMTerminal(GSMTerminalServices services, ModemProfile profile)
    : CGSMTerminal(std::move(services)), m_profile(std::move(profile)),
      m_tags(m_services.contacts, m_services.msgTag), m_decoder(m_services, m_profile.decoder)
{
    m_services.timings = m_profile.timings;
    m_readSize = m_profile.readSize;
    m_channel.SetProbeWait(m_services.timings.replyTimeout);
}

CWcPDUGSMTerminal::~CWcPDUGSMTerminal()
{
    m_inboxThread.Stop();
    m_outboxThread.Stop();
    StopReader();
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
    // Each send waits for its own answer, so no rest is needed to keep modem and driver in step;
    // a modem that needs one between sends gets it here.
    int pauseAfterSend = 0;
    config.ReadInt(section, "PauseAfterSend", 0, pauseAfterSend);
    m_pauseAfterSend = std::max(m_services.timings.afterSend,
                                std::chrono::milliseconds(std::max(0, pauseAfterSend)));
    m_checkSignal = config.ReadInt(section, "CheckSignal", 0, checkSignal) ? 1 : checkSignal != 0;
    if (m_services.timings.readsAutoReopenCOM) {
        int autoReopen = 0;
        config.ReadInt(section, "AutoReopenCOM", 0, autoReopen);
        m_autoReopenCOM = autoReopen != 0;
    }

    if (m_services.received) {
        const QString error = m_services.received->Open(m_imsi, vexa::platform::Clock::Now());
        if (!error.isEmpty())
            Log(CDebugTool::Attention, "The list of received SMS cannot be kept in the database ("
                                           + error
                                           + "): a message may be handed on again after a restart");
    }
    // The decoder takes the answers of the opening dialogue, so it is ready before the port opens.
    const int decoderResult = m_decoder.Init(this, &m_channel, model);
    if (!OpenDevice())
        return 204;
    const QString terminal = QString::number(m_index);
    StartReader("GSMReader" + terminal);
    // A device that opens but does not answer is kept, reported not working and tried again
    // later, like a modem that went away.
    if (!StartDialogue(nullptr))
        MarkLost("it does not answer AT");

    m_inboxThread.Start(
        "GSMInBox" + terminal,
        [this] {
            // A call is hung up as soon as it rings and the port is free; the cycle keeps its
            // period meanwhile.
            if (m_hangUpPending)
                TryHangUp();
            // A received message is recorded as soon as it is here, not at the next cycle.
            if (ReceivedWaiting())
                ReceivePass();
            using namespace std::chrono;
            if (steady_clock::now() >= m_nextInboxCycle) {
                InboxCycle();
                m_nextInboxCycle = steady_clock::now() + m_services.timings.inboxPeriod;
            }
            // Rounded up: a wait cut short to 0 ms would spin until the cycle is due.
            auto wait = std::max(milliseconds(0),
                                 ceil<milliseconds>(m_nextInboxCycle - steady_clock::now()));
            // A hang-up that found the port held by another exchange is tried again shortly.
            if (m_hangUpPending)
                wait = std::min(wait, HangUpRetry);
            return wait;
        },
        [this, terminal] {
            Log(CDebugTool::Note,
                QString("GSMCheckInBox Thread of Terminal %1 exited").arg(terminal));
        });
    m_outboxThread.Start(
        "GSMOutBox" + terminal,
        [this] {
            // While the modem is away its queue waits; nothing is tried and nothing is failed.
            if (Recover(&m_outboxThread.StopSignal()))
                CheckOutBox();
            return NextSendWait();
        },
        [this, terminal] {
            Log(CDebugTool::Note,
                QString("GSMCheckOutBox Thread of Terminal %1 exited").arg(terminal));
        });
    return decoderResult;
}

void CWcPDUGSMTerminal::ForgetOldReceived()
{
    const QDateTime now = vexa::platform::Clock::Now();
    if (!m_services.received || (m_lastForget.isValid() && m_lastForget.secsTo(now) < 3600))
        return;
    m_lastForget = now;
    const QString error
        = m_services.received->Forget(now.addDays(-vexa::modem::CReceivedLedger::KeepDays));
    if (!error.isEmpty())
        Log(CDebugTool::Attention, "Old entries of the received list not removed: " + error);
}

int CWcPDUGSMTerminal::OpenPort()
{
    if (!OpenDevice())
        return 204;
    return StartDialogue(nullptr) ? 0 : 204;
}

bool CWcPDUGSMTerminal::StartDialogue(const StopEvent *stop)
{
    using namespace std::chrono;
    const GSMTerminalTimings &t = m_services.timings;
    // A reopened port owes nothing: whatever the old line still had to say is not awaited. A
    // replugged modem starts with its own settings.
    m_channel.Reset();
    m_readMemory.clear();
    bool answered = false;
    for (int attempt = 0; attempt < t.openTries && !answered && m_port.IsOpened(); ++attempt)
        answered = Command("AT\r", t.replyTimeout, milliseconds(0), stop, false).outcome
                   == vexa::modem::AtResult::Answered;
    if (!answered || !ChooseCharacterSet(stop))
        return false;
    // Each command waits for its own answer; the pauses the modem is given stay as long as
    // before, counted from the write.
    bool storing = false;
    for (const auto &[command, pause, fallback] : m_profile.opening) {
        const auto written = steady_clock::now();
        auto result = Command(command, t.replyTimeout, t.replyTimeout, stop, false);
        if (!fallback.isEmpty()) {
            // A modem that can store new messages keeps each until it is recorded; one that
            // refuses routes them.
            storing = result.IsOk();
            m_decoder.SetKeepsMessages(storing);
            if (!storing && result.outcome == vexa::modem::AtResult::Answered)
                result = Command(fallback, t.replyTimeout, t.replyTimeout, stop, false);
            // What was read from the modem's memory but not recorded before a stop is listed
            // again, before the unread ones.
            if (storing && !m_profile.listRead.isEmpty())
                result = Command(m_profile.listRead, t.replyTimeout, t.replyTimeout, stop, false);
        }
        if (result.outcome == vexa::modem::AtResult::Stopped || !m_port.IsOpened())
            return false;
        const auto rest = duration_cast<milliseconds>(written + pause - steady_clock::now());
        if (!stop)
            std::this_thread::sleep_for(rest);
        else if (stop->Wait(rest))
            return false;
    }
    Log(CDebugTool::Routine,
        QString(storing ? "Modem on COM port %1 keeps new messages until they are recorded"
                        : "Modem on COM port %1 routes new messages: each is recorded as it comes")
            .arg(m_comPort));
    return true;
}

bool CWcPDUGSMTerminal::ChooseCharacterSet(const StopEvent *stop)
{
    const auto &sets = m_profile.characterSets;
    if (sets.empty())
        return true;
    const auto wait = m_services.timings.replyTimeout;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const auto result = Command("AT+CSCS=\"" + sets[i] + "\"\r", wait, wait, stop);
        if (result.outcome == vexa::modem::AtResult::Stopped || !m_port.IsOpened())
            return false;
        if (result.IsOk()) {
            if (m_characterSet.exchange(int(i)) != int(i))
                Log(CDebugTool::Note, QString("Terminal %1 writes its texts in the character set "
                                              "\"%2\"")
                                          .arg(m_index)
                                          .arg(QString::fromLatin1(sets[i])));
            return true;
        }
    }
    m_characterSet = -1;
    Log(CDebugTool::Attention,
        QString("Terminal %1 takes none of the character sets %2: its texts are kept to ASCII")
            .arg(m_index)
            .arg(QString::fromLatin1(sets.join(", "))));
    return true;
}

QString CWcPDUGSMTerminal::CharacterSet() const
{
    const int set = m_characterSet.load();
    return set >= 0 ? QString::fromLatin1(m_profile.characterSets[set])
                    : QString::fromLatin1(vexa::modem::IraSet);
}

void CWcPDUGSMTerminal::SignalStop()
{
    // In this order: no write starts once the threads may see their stop events, and every
    // exchange that waits looks at its event once it is set.
    BeginClose();
    m_inboxThread.SignalStop();
    m_outboxThread.SignalStop();
    InterruptWaits();
}

void CWcPDUGSMTerminal::ClosePort()
{
    SignalStop();
    {
        // Free once a send in flight has its answer or its grace ran out.
        std::lock_guard lock(m_portLock);
        CloseCommand(m_profile.stopRouting, m_services.timings.afterClose);
    }
    // Joined here rather than only told to stop, so the owner may destroy the driver next.
    m_inboxThread.Stop();
    m_outboxThread.Stop();
    // What reached the program is recorded before it closes; the modem keeps its stored copies
    // until the next start.
    CheckInBox();
    FailUnsent();
    StopReader();
    m_decoder.Reset();
    if (m_port.IsOpened())
        m_port.Close();
}

void CWcPDUGSMTerminal::Feed(const char *bytes, int count)
{
    m_decoder.AppendData(bytes, count);
    m_decoder.Decode();
}

int CWcPDUGSMTerminal::DeleteMessages(char mode)
{
    const GSMTerminalTimings &t = m_services.timings;
    std::lock_guard lock(m_portLock);
    const auto result
        = Command(DeleteCommand(mode), t.replyTimeout, t.replyTimeout, &m_inboxThread.StopSignal());
    switch (result.outcome) {
    case vexa::modem::AtResult::Stopped:
        return DeleteStopped;
    case vexa::modem::AtResult::Answered:
        return result.IsOk() ? Deleted : DeleteRefused;
    default:
        return DeleteNoAnswer;
    }
}

int CWcPDUGSMTerminal::CheckSignal()
{
    const GSMTerminalTimings &t = m_services.timings;
    std::lock_guard lock(m_portLock);
    const StopEvent &stop = m_inboxThread.StopSignal();
    const auto result = Command(SignalQuery, t.replyTimeout, t.replyTimeout, &stop);
    if (result.outcome == vexa::modem::AtResult::Stopped || stop.Wait(t.afterSignal))
        return 1;
    return 0;
}

int CWcPDUGSMTerminal::OperatorQuery()
{
    if (m_profile.operatorQuery.isEmpty())
        return 0;
    const StopEvent &stop = m_inboxThread.StopSignal();
    std::this_thread::sleep_for(m_profile.beforeOperatorQuery);
    std::lock_guard lock(m_portLock);
    const auto wait = m_services.timings.replyTimeout;
    const auto result = Command(m_profile.operatorQuery, wait, std::chrono::milliseconds(0), &stop);
    std::this_thread::sleep_for(m_profile.afterOperatorQuery);
    return result.outcome == vexa::modem::AtResult::Stopped ? 1 : 0;
}

void CWcPDUGSMTerminal::HangUp()
{
    // Called by the decoder on the port's reader, which must go on reading (a send may wait on
    // an answer): the inbox thread waits for the port and writes it.
    m_hangUpPending = true;
    m_inboxThread.Wake();
}

void CWcPDUGSMTerminal::TryHangUp()
{
    // Not waited for: the inbox cycle must go on handing received messages on while a send or
    // a delete holds the port.
    std::unique_lock lock(m_portLock, std::try_to_lock);
    if (!lock.owns_lock() || !m_hangUpPending.exchange(false))
        return;
    using namespace std::chrono;
    const auto pause = m_services.timings.afterHangUp;
    const auto written = steady_clock::now();
    const StopEvent &stop = m_inboxThread.StopSignal();
    Command(HangUpCall, pause, milliseconds(0), &stop, false);
    stop.Wait(duration_cast<milliseconds>(written + pause - steady_clock::now()));
}

void CWcPDUGSMTerminal::OnStoredMessage(const vexa::modem::StoredMessage &stored)
{
    {
        std::lock_guard lock(m_storedLock);
        if (std::find(m_stored.begin(), m_stored.end(), stored) == m_stored.end())
            m_stored.push_back(stored);
    }
    m_inboxThread.Wake();
}

std::optional<vexa::modem::StoredMessage> CWcPDUGSMTerminal::StoredSlot(const ReceivedFrom &from)
{
    switch (from.kind) {
    case ReceivedFrom::Listed:
        // Listings run in the opening dialogue, on the memory the modem starts with.
        if (from.index > 0)
            return vexa::modem::StoredMessage{QString(), from.index};
        return std::nullopt;
    case ReceivedFrom::ReadBack: {
        std::lock_guard lock(m_storedLock);
        m_readDelivered = true;
        return m_reading;
    }
    case ReceivedFrom::Routed:
        break;
    }
    return std::nullopt;
}

void CWcPDUGSMTerminal::DeleteLater(const vexa::modem::StoredMessage &slot)
{
    {
        std::lock_guard lock(m_storedLock);
        if (std::find(m_toDelete.begin(), m_toDelete.end(), slot) == m_toDelete.end())
            m_toDelete.push_back(slot);
    }
    m_inboxThread.Wake();
}

bool CWcPDUGSMTerminal::ReceivedWaiting()
{
    if (m_inBox.GetCount() > 0)
        return true;
    std::lock_guard lock(m_storedLock);
    // What could not be read for now waits for the next cycle.
    return (!m_stored.empty() && !m_readLater) || !m_toDelete.empty();
}

void CWcPDUGSMTerminal::ReadStoredMessages()
{
    using vexa::modem::AtResult;
    std::vector<vexa::modem::StoredMessage> stored;
    {
        std::lock_guard lock(m_storedLock);
        stored.swap(m_stored);
    }
    const GSMTerminalTimings &t = m_services.timings;
    const StopEvent &stop = m_inboxThread.StopSignal();
    for (size_t i = 0; i < stored.size(); ++i) {
        const vexa::modem::StoredMessage &message = stored[i];
        std::lock_guard lock(m_portLock);
        // The memory the notice names is chosen first: the modem's default may be another.
        const auto later = [](const AtResult &result) {
            return result.outcome == AtResult::NotWritten || result.outcome == AtResult::Stopped;
        };
        AtResult result;
        if (message.memory.compare(m_readMemory, Qt::CaseInsensitive) != 0) {
            result = Command(QString("AT+CPMS=\"%1\"\r").arg(message.memory).toLatin1(),
                             t.replyTimeout, t.replyTimeout, &stop);
            if (result.IsOk())
                m_readMemory = message.memory;
        }
        if (!later(result) || m_readMemory == message.memory) {
            {
                std::lock_guard reading(m_storedLock);
                m_reading = message;
                m_readDelivered = false;
            }
            result = Command(QString("AT+CMGR=%1\r").arg(message.index).toLatin1(), t.replyTimeout,
                             t.replyTimeout, &stop);
        }
        bool delivered = false;
        {
            std::lock_guard reading(m_storedLock);
            delivered = m_readDelivered;
            m_reading.reset();
        }
        if (later(result)) {
            // The modem is away or the thread ends: read later, nothing is lost.
            std::lock_guard back(m_storedLock);
            m_stored.insert(m_stored.begin(), stored.begin() + qsizetype(i), stored.end());
            m_readLater = true;
            break;
        }
        if (result.IsOk() && !delivered) {
            // Nothing that decodes (an emptied record, a damaged PDU): logged by the decoder.
            std::lock_guard lock(m_storedLock);
            m_toDelete.push_back(message);
        } else if (!result.IsOk()) {
            Log(CDebugTool::Attention, QString("Stored SMS %1 in %2 could not be read")
                                           .arg(message.index)
                                           .arg(message.memory));
        }
    }
}

void CWcPDUGSMTerminal::DeleteStoredMessages()
{
    std::vector<vexa::modem::StoredMessage> recorded;
    {
        std::lock_guard lock(m_storedLock);
        recorded.swap(m_toDelete);
    }
    const GSMTerminalTimings &t = m_services.timings;
    const StopEvent &stop = m_inboxThread.StopSignal();
    for (const vexa::modem::StoredMessage &message : recorded) {
        std::lock_guard lock(m_portLock);
        // A slot of a listing lies in the memory the modem started with; one of a notice in the
        // memory it names.
        if (!message.memory.isEmpty()
            && message.memory.compare(m_readMemory, Qt::CaseInsensitive) != 0) {
            if (!Command(QString("AT+CPMS=\"%1\"\r").arg(message.memory).toLatin1(), t.replyTimeout,
                         t.replyTimeout, &stop)
                     .IsOk())
                continue; // still on the modem: the ledger skips it when it is listed again
            m_readMemory = message.memory;
        }
        Command(QString("AT+CMGD=%1\r").arg(message.index).toLatin1(), t.replyTimeout,
                t.replyTimeout, &stop);
    }
}

void CWcPDUGSMTerminal::ReceivePass()
{
    ReadStoredMessages();
    CheckInBox();
    DeleteStoredMessages();
}

void CWcPDUGSMTerminal::InboxCycle()
{
    // A message the modem stored instead of routing it is read, recorded and only then deleted
    // from the SIM, so it is neither lost nor read again. What could not be recorded is read
    // again now.
    {
        std::lock_guard lock(m_storedLock);
        m_stored.insert(m_stored.end(), m_notRecorded.begin(), m_notRecorded.end());
        m_notRecorded.clear();
        m_readLater = false;
    }
    ReceivePass();
    ForgetOldReceived();
    // Every n-th cycle of a chore, n from the profile (0: never).
    const auto due = [](int &counter, int every) {
        if (every <= 0)
            return false;
        if (++counter < every)
            return false;
        counter = 0;
        return true;
    };
    const auto waitingToBeRecorded = [this] {
        std::lock_guard lock(m_storedLock);
        return !m_notRecorded.empty();
    };
    if (due(m_reopenCounter, m_profile.reopenEvery) && GetAutoReopenCOM())
        ReopenPort();
    // Read messages that wait to be recorded are not deleted with the rest.
    if (due(m_deleteCounter, m_profile.deleteEvery) && GetAutoDelete() && !waitingToBeRecorded()
        && DeleteMessages(2) == 1)
        return;
    if (due(m_signalCounter, m_profile.signalEvery)) {
        if (m_services.sendingHeld)
            SetSendWindow(!m_services.sendingHeld());
        if (m_checkSignal && CheckSignal() == 1)
            return;
    }
}

void CWcPDUGSMTerminal::CheckInBox()
{
    const std::vector<InboxEntry> work = m_inBox.TakeAll();
    const bool server = m_services.serverMode && m_services.serverMode();
    for (const InboxEntry &entry : work) {
        const SMS_RCV_ITEM &item = entry.item;
        // In server mode the SMS is held for its agent by the write that records it.
        std::function<vexa::platform::SqlResult()> forward;
        if (server && m_services.forwardIncoming)
            forward = [hold = m_services.forwardIncoming, item] { return hold(item); };
        GSM_TRANSACTION row{item.AgentID,     1, item.Message, item.Sender, 1, m_imsi,
                            item.ReceivedTime};
        // A received message is recorded with its ledger entry, its mark for the rules and what
        // it leaves for an agent in one transaction; one the modem keeps is deleted only after
        // that.
        if (entry.key && m_services.recordReceived) {
            const auto ledger = [this, &entry, &forward] {
                if (forward)
                    if (vexa::platform::SqlResult held = forward(); !held)
                        return held;
                if (!m_services.received) {
                    vexa::platform::SqlResult none;
                    none.ok = true;
                    return none;
                }
                return m_services.received->Write(m_imsi, *entry.key, vexa::platform::Clock::Now());
            };
            if (m_services.recordReceived(row, item, ledger)) {
                HandedOn(entry, true);
                if (entry.slot)
                    DeleteLater(*entry.slot);
                continue;
            }
            if (entry.slot) {
                NotHandedOn(entry);
                Log(CDebugTool::Attention,
                    QString("Received SMS from %1 not recorded yet: it stays on the modem and is "
                            "read again")
                        .arg(item.Sender));
                std::lock_guard lock(m_storedLock);
                m_notRecorded.push_back(*entry.slot);
                continue;
            }
        }
        if (m_services.postReceived)
            m_services.postReceived(item);
        if (m_services.addTransaction) {
            row.alongside = forward;
            m_services.addTransaction(row);
        } else if (forward) {
            forward();
        }
        HandedOn(entry);
        if (entry.slot)
            DeleteLater(*entry.slot);
    }
    const bool notice = m_profile.notice == ModemProfile::Notice::Always
                        || !m_services.showIncomingAlert || m_services.showIncomingAlert() == 1;
    if (!work.empty() && m_services.notifyNewSMS && notice)
        m_services.notifyNewSMS(int(work.size()));
}
