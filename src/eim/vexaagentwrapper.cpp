#include "vexaagentwrapper.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "eimanager.h"
#include "netspan/winsock.h"
#include "numberedparts.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "recipientnumbers.h"
#include "sendqueue.h"

#include <QLocale>
#include <algorithm>
#include <unordered_set>

using vexa::platform::Clock;

namespace {

const QString WireTimeFormat = QStringLiteral("MMMM dd, yyyy HH:mm:ss");

struct PieceLimits
{
    int whole;
    int part;
};

PieceLimits LimitsFor(quint8 dcs)
{
    switch (dcs) {
    case EightBitDataViaModem:
        return {140, 120};
    case UnicodeTextViaModem:
        return {70, 50};
    default:
        return {160, 140};
    }
}

// The text as it goes out: whole, or when it is too long and the phones do not join parts,
// numbered parts of the part length.
QStringList Pieces(const QString &text, quint8 dcs, bool concatenate)
{
    const PieceLimits limits = LimitsFor(dcs);
    return vexa::eim::CutIntoNumberedParts(text, dcs, limits.whole, limits.part, concatenate);
}

CBaseAddrBkManager *AddressBook()
{
    return CResourceHandler::GetInstance()->GetAddressBookManager();
}

CEIManager *EIManager()
{
    return CResourceHandler::GetInstance()->GetEIManager();
}

const QString QueueName = QString(ExtInterfaceName::VexaAgent);

void Log(CDebugTool::Level level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, text);
}

bool Unsubscribed(CBaseAddrBkManager *book, const QString &mobile)
{
    long userID = 0;
    return book && book->FindUserIDByMobile(userID, mobile) && !book->IsSMSSubscribed(userID);
}

} // namespace

CVexaAgentWrapper::CVexaAgentWrapper(std::shared_ptr<IAgentSideHost> host)
    : m_host(host ? std::move(host) : std::make_shared<CStandardAgentSideHost>())
{
}

CVexaAgentWrapper::~CVexaAgentWrapper()
{
    m_outboxThread.Stop();
    m_heartBeatThread.Stop();
}

QString CVexaAgentWrapper::ErrorText(unsigned code)
{
    switch (code) {
    case 10001:
        return QStringLiteral("Error in creating socket!");
    case 10002:
        return QStringLiteral("Error in binding socket!");
    case 10004:
        return QStringLiteral("Invalid Vexa Server's address!");
    case 10005:
        return QStringLiteral("Unable to resolve server's address!");
    case 10006:
        return QStringLiteral("Unable to connect to Vexa Server!");
    case 10007:
        return QStringLiteral("Error in sending message to server!");
    case 10008:
        return QStringLiteral("Error in receiving message from server!");
    case 10012:
        return QStringLiteral("Error in creating network event!");
    default:
        return QStringLiteral("Unknown error occurred!");
    }
}

int CVexaAgentWrapper::Init(const QString &eimFileName)
{
    m_eimFileName = eimFileName;
    // Agent.ini lives in the data folder, which is not the working directory.
    m_agent.SetSettingsFolder(CConfigManager::AppFolder());
    const auto settings = CConfigManager(QStringLiteral("Agent.ini")).TakeSnapshot();
    settings.ReadInt(QStringLiteral("General"), QStringLiteral("HeartBeatPeriod"),
                     DefaultHeartBeatPeriodMs, m_heartBeatPeriod);
    settings.ReadInt(QStringLiteral("General"), QStringLiteral("ExpiredMultiplier"),
                     DefaultExpiredMultiplier, m_expiredMultiplier);
    // A period of 0 or less would beat (and reconnect) without pause.
    if (m_heartBeatPeriod <= 0)
        m_heartBeatPeriod = DefaultHeartBeatPeriodMs;

    if (!LoadQueue())
        return QueueNotWritten;

    if (const unsigned code = m_agent.Init()) {
        {
            std::lock_guard lock(m_errorLock);
            m_errorText = ErrorText(code);
        }
        m_state = NotConnected;
        vexa::platform::Notifier::Post(GetErrorText());
    } else {
        LoggedIn();
    }

    const bool started = m_outboxThread.Start(QStringLiteral("AgentOutbox"),
                                              std::chrono::milliseconds(OutboxPeriodMs),
                                              [this] { CheckMailBox(); })
                         && m_heartBeatThread.Start(QStringLiteral("AgentHeartBeat"),
                                                    std::chrono::milliseconds(m_heartBeatPeriod),
                                                    [this] { HeartBeatPass(); });
    return started ? 0 : EventsNotCreated;
}

QString CVexaAgentWrapper::GetErrorText() const
{
    std::lock_guard lock(m_errorLock);
    return m_errorText;
}

void CVexaAgentWrapper::Pause()
{
    m_heartBeatThread.StopSignal().Wait(std::chrono::milliseconds(SettlePauseMs));
}

void CVexaAgentWrapper::LoggedIn()
{
    {
        std::lock_guard lock(m_heartBeatLock);
        m_loggedInAt = Clock::Now();
    }
    OfferPendingAgain();
    m_state = Connected;
}

void CVexaAgentWrapper::OfferPendingAgain()
{
    // A report of the old link that is still to come would be lost with it: the server answers
    // the same ID again instead, whether it took the request or never saw it.
    std::vector<SETTLING_ROW> unconfirmed;
    {
        std::lock_guard lock(m_pendingLock);
        std::vector<OUTGOING_JOB> again;
        for (const CPendingJob &job : m_pending) {
            if (MayOfferAgain(job.MsgID))
                again.push_back(job.Offered);
            else
                unconfirmed.push_back(Unconfirmed(job.Message, job.Mobile, job.QueueID));
        }
        m_pending.clear();
        if (!again.empty())
            m_outbox.WithLock([&again](std::vector<OUTGOING_JOB> &queued) {
                queued.insert(queued.begin(), again.begin(), again.end());
            });
    }
    if (!unconfirmed.empty())
        m_host->AddSettlingTransactions(std::move(unconfirmed));
}

QString CVexaAgentWrapper::NewMessageID() const
{
    static std::atomic<quint32> sequence{0};
    return m_agent.GetAgentName()
           + QStringLiteral("%1%2")
                 .arg(Clock::Now().toMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                 .arg(sequence.fetch_add(1) % 10000, 4, 10, QLatin1Char('0'));
}

bool CVexaAgentWrapper::MayOfferAgain(const QString &messageID)
{
    constexpr qsizetype TimeDigits = 13;
    constexpr qsizetype Digits = TimeDigits + 4;
    if (messageID.size() < Digits)
        return false;
    const QStringView digits = QStringView(messageID).right(Digits);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const QDateTime made = QDateTime::fromMSecsSinceEpoch(digits.left(TimeDigits).toLongLong());
    return made >= Clock::Now().addDays(-OfferAgainDays);
}

SETTLING_ROW CVexaAgentWrapper::Unconfirmed(const QString &message, const QString &mobile,
                                            qint64 queueID)
{
    Log(CDebugTool::Attention,
        QString("SMS to %1 unconfirmed: it was handed to the server and no report came, and it "
                "cannot be offered again (first offered more than %2 days ago, or without an ID "
                "kept); it may have gone out and is not sent again")
            .arg(mobile)
            .arg(OfferAgainDays));
    return SETTLING_ROW{message, mobile, false, QStringLiteral("unconfirmed"),
                        queueID != 0 ? CSendQueue::Removal(queueID) : nullptr};
}

bool CVexaAgentWrapper::Reconnect()
{
    if (m_agent.Init() != 0) {
        m_state = Connecting;
        return false;
    }
    LoggedIn();
    m_agent.SendHeartBeatMsg();
    Pause();
    return true;
}

void CVexaAgentWrapper::HeartBeatPass()
{
    if (m_state == Connected) {
        m_agent.SendHeartBeatMsg();
        // The server's silence counts from the later of its last answer and the login, so a link
        // that logged in and never answered is rebuilt too; a connection the server closed is
        // rebuilt at once.
        QDateTime since;
        {
            std::lock_guard lock(m_heartBeatLock);
            since = m_loggedInAt;
            if (m_lastHeartBeat.isValid() && (!since.isValid() || m_lastHeartBeat > since))
                since = m_lastHeartBeat;
        }
        const double elapsed = since.isValid() ? since.msecsTo(Clock::Now()) / 1000.0 : 0;
        const qint64 limit = qint64(m_heartBeatPeriod) * m_expiredMultiplier / 1000;
        if (elapsed > limit || !m_agent.IsConnected()) {
            TakeReceived();
            m_agent.CleanUp();
            Pause();
            m_state = Connecting;
        }
    }
    if (m_state != Connected && !m_heartBeatThread.StopSignal().IsSet())
        Reconnect();
}

void CVexaAgentWrapper::Poll()
{
    // Reports free the window for the next requests: the outbox thread goes on at once.
    if (m_state == Connected && ReceiveAll())
        m_outboxThread.Wake();
}

std::optional<unsigned> CVexaAgentWrapper::ReceiveOne()
{
    QString first;
    QString second;
    QString detail;
    const unsigned code = m_agent.RcvMsg(first, second, detail);
    if (code == CVexaAgent::ReceivedIncomingMsg || code == CVexaAgent::ReceivedSendReport
        || code == CVexaAgent::ReceivedHeartBeatResponse)
        PutInBox(INCOMING_JOB{qint32(code), first, second, Clock::Now(), detail});
    if (code == 0 && first.isEmpty() && second.isEmpty())
        return std::nullopt;
    return code;
}

bool CVexaAgentWrapper::ReceiveAll()
{
    // Bounded, as a buffer is.
    bool reports = false;
    for (int frames = 0; frames < MaxFramesTaken; ++frames) {
        const std::optional<unsigned> code = ReceiveOne();
        if (!code)
            break;
        reports = reports || *code == CVexaAgent::ReceivedSendReport;
    }
    return reports;
}

void CVexaAgentWrapper::TakeReceived()
{
    // What the server sent before the link went (a routed SMS, a report) is still in the
    // connection's buffer: it is taken before the connection goes.
    ReceiveAll();
}

void CVexaAgentWrapper::PutInBox(const INCOMING_JOB &job)
{
    m_inbox.Add(job);
}

void CVexaAgentWrapper::PutOutBox(const OUTGOING_JOB &job)
{
    m_outbox.Add(job);
}

void CVexaAgentWrapper::CheckMailBox()
{
    HandleInbox();
    // Without a connection the queued messages wait, oldest first, for the reconnection.
    if (m_state == Connected)
        SendOutbox(m_outbox.TakeAll());
}

void CVexaAgentWrapper::HandleInbox()
{
    int received = 0;
    // The reports of one pass are recorded in one write.
    std::vector<SETTLING_ROW> settled;
    for (const INCOMING_JOB &job : m_inbox.TakeAll()) {
        switch (job.ResultCode) {
        case CVexaAgent::ReceivedIncomingMsg:
            HandleIncomingSMS(job);
            ++received;
            break;
        case CVexaAgent::ReceivedSendReport:
            if (std::optional<SETTLING_ROW> row = TakeReport(job.Param1, job.Param2, job.Detail))
                settled.push_back(std::move(*row));
            break;
        case CVexaAgent::ReceivedHeartBeatResponse:
            HandleHeartBeatResponse(job.Param1);
            break;
        default:
            break;
        }
    }
    if (!settled.empty())
        m_host->AddSettlingTransactions(std::move(settled));
    if (received > 0) {
        if (CEIManager *manager = EIManager())
            manager->NotifyNewSMS(received);
    }
}

void CVexaAgentWrapper::HandleIncomingSMS(const INCOMING_JOB &job)
{
    m_host->AddTransaction(IAgentSideHost::Incoming, job.Param1, job.Param2, true);
    SMS_RCV_ITEM item;
    item.Message = WithoutAgentName(job.Param1);
    item.ReceivedTime = Clock::Now();
    item.AgentID = -1;
    item.Sender = job.Param2;
    m_host->PostReceivedSms(item);
}

// The server routes an SMS to the agent named by its first word; the agent's own rules see the
// text without that keyword.
QString CVexaAgentWrapper::WithoutAgentName(const QString &text) const
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return text;
    const QString name = m_agent.GetAgentName();
    if (!name.isEmpty() && QStringView(text).left(space).compare(name, Qt::CaseInsensitive) == 0)
        return text.mid(space + 1);
    return text;
}

void CVexaAgentWrapper::SendOutbox(std::vector<OUTGOING_JOB> jobs)
{
    if (jobs.empty())
        return;
    std::lock_guard lock(m_pendingLock);
    // What is not handed over now waits, in its order, in front of anything queued meanwhile.
    const auto keep = [this](std::vector<OUTGOING_JOB>::const_iterator from,
                             std::vector<OUTGOING_JOB>::const_iterator to) {
        if (from != to)
            m_outbox.WithLock([&](std::vector<OUTGOING_JOB> &queued) {
                queued.insert(queued.begin(), from, to);
            });
    };
    // The transaction log cannot record what would be sent: everything waits for it.
    if (m_host->IsSendingHeld()) {
        keep(jobs.begin(), jobs.end());
        return;
    }
    const size_t room = m_pending.size() < HandOverWindow ? HandOverWindow - m_pending.size() : 0;
    CBaseAddrBkManager *book = AddressBook();
    std::vector<SEND_TEXT_REQUEST> batch;
    std::vector<OUTGOING_JOB> batchJobs;   // as they go: personalised, each with its ID
    std::vector<qint64> handedOver;        // entries of the batch
    std::vector<OUTGOING_JOB> firstOffers; // entries of the batch offered for the first time
    std::vector<qint64> leftOut;           // entries of numbers whose contact wants no SMS
    auto next = jobs.begin();
    for (; next != jobs.end() && batch.size() < room; ++next) {
        OUTGOING_JOB offer = *next;
        // A message offered before goes again as it went, whatever the address book says now:
        // the server may have it, and knows it by its ID, number and text.
        if (offer.MsgID.isEmpty()) {
            if (offer.IgnoreDNC != 1 && Unsubscribed(book, offer.Mobile)) {
                if (offer.QueueID != 0)
                    leftOut.push_back(offer.QueueID);
                continue;
            }
            m_host->Personalise(offer.Message, offer.Mobile);
            offer.MsgID = NewMessageID();
            if (offer.QueueID != 0)
                firstOffers.push_back(offer);
        }
        batch.push_back(
            SEND_TEXT_REQUEST{offer.Message, offer.Mobile, offer.DCS, offer.Priority, offer.MsgID});
        if (offer.QueueID != 0)
            handedOver.push_back(offer.QueueID);
        batchJobs.push_back(std::move(offer));
    }
    // Marked as handed over, each with its ID and text, before they leave, in one write: after a
    // stop or a kill each is offered again as it went, and the server takes it once. The frames
    // are composed before and go in one write after, so between the two there is only that write
    // for a kill to fall into.
    COMPOSED_TEXTS composed;
    unsigned composing = batch.empty() ? 0u : m_agent.ComposeTextMsgs(batch, composed);
    std::vector<qint64> taken;
    if ((!handedOver.empty() || !leftOut.empty())
        && !QueueWork(
            [&handedOver, &firstOffers, &leftOut, &taken] {
                for (const qint64 id : leftOut)
                    if (const auto removed = CSendQueue::Remove(id); !removed)
                        return removed;
                for (const OUTGOING_JOB &offer : firstOffers)
                    if (const auto kept
                        = CSendQueue::SetOffered(offer.QueueID, offer.MsgID, offer.Message);
                        !kept)
                        return kept;
                return CSendQueue::MarkOnModem(handedOver, QString(), &taken);
            },
            QStringLiteral("(%1 SMS)").arg(batch.size() + leftOut.size()))
        // The write may have waited on the database: asked again before anything leaves.
        || m_host->IsSendingHeld()) {
        keep(jobs.begin(), jobs.end());
        return;
    }
    // Only what the write took goes: another program on the database may hold the rest.
    if (taken.size() != handedOver.size()) {
        const std::unordered_set<qint64> ours(taken.begin(), taken.end());
        std::vector<SEND_TEXT_REQUEST> kept;
        std::vector<OUTGOING_JOB> keptJobs;
        for (size_t k = 0; k < batch.size(); ++k) {
            if (batchJobs[k].QueueID != 0 && !ours.contains(batchJobs[k].QueueID)) {
                Log(CDebugTool::Attention,
                    QString("SMS to %1 is not handed to the server from here: another Vexa "
                            "program on this database has taken it")
                        .arg(batchJobs[k].Mobile));
                continue;
            }
            kept.push_back(batch[k]);
            keptJobs.push_back(batchJobs[k]);
        }
        batch = std::move(kept);
        batchJobs = std::move(keptJobs);
        composed = COMPOSED_TEXTS{};
        composing = batch.empty() ? 0u : m_agent.ComposeTextMsgs(batch, composed);
    }
    size_t written = 0;
    const unsigned code = composing != 0  ? composing
                          : batch.empty() ? 0u
                                          : m_agent.SendComposed(composed, written);
    for (size_t k = 0; k < written; ++k) {
        CPendingJob pending;
        pending.MsgID = batchJobs[k].MsgID;
        pending.Message = batchJobs[k].Message;
        pending.Mobile = batchJobs[k].Mobile;
        pending.QueueID = batchJobs[k].QueueID;
        pending.Offered = batchJobs[k];
        m_pending.push_back(std::move(pending));
    }
    if (code == CVexaAgent::NotConnected || code == NETSPAN_SEND_FAILED) {
        // The link broke: the frames that did not leave wait again (with their IDs), with the
        // rest, and the heart-beat thread rebuilds the link. Those that left whole await their
        // report, and are offered again on the new link.
        std::vector<qint64> notSent;
        for (size_t k = written; k < batchJobs.size(); ++k)
            if (batchJobs[k].QueueID != 0)
                notSent.push_back(batchJobs[k].QueueID);
        keep(next, jobs.cend());
        keep(batchJobs.cbegin() + qsizetype(written), batchJobs.cend());
        Unmark(notSent);
        m_state = Connecting;
        return;
    }
    if (code != 0) {
        std::vector<SETTLING_ROW> failed;
        for (size_t k = written; k < batch.size(); ++k) {
            const qint64 id = batchJobs[k].QueueID;
            failed.push_back(SETTLING_ROW{
                batch[k].text, batch[k].number, false,
                QStringLiteral("the server did not take the send request (code %1)").arg(code),
                id != 0 ? CSendQueue::Removal(id) : nullptr});
        }
        m_host->AddSettlingTransactions(std::move(failed));
    }
    keep(next, jobs.cend());
}

void CVexaAgentWrapper::Unmark(const std::vector<qint64> &ids)
{
    if (ids.empty())
        return;
    // When this cannot be written the entries stay marked: they are offered with their IDs
    // either way, and the server takes each once.
    QueueWork(
        [ids] {
            for (const qint64 id : ids)
                if (const auto step = CSendQueue::Reschedule(id, 0, QDateTime()); !step)
                    return step;
            return vexa::platform::SqlResult{true, {}, int(ids.size()), false};
        },
        QStringLiteral("(%1 not sent yet)").arg(ids.size()));
}

bool CVexaAgentWrapper::QueueWork(const std::function<vexa::platform::SqlResult()> &work,
                                  const QString &what)
{
    const vexa::platform::SqlResult done = CSendQueue::Write(work);
    if (!done)
        Log(CDebugTool::Attention,
            QString("SMS for the server %1 waits: the send queue cannot be written (%2)")
                .arg(what, done.error));
    return done.ok;
}

bool CVexaAgentWrapper::LoadQueue()
{
    std::vector<SEND_QUEUE_ENTRY> entries;
    QString error;
    const bool read = CSendQueue::EnsureTable(&error) && [&] {
        const auto loaded = CSendQueue::Load(QueueName, entries);
        error = loaded.error;
        return loaded.ok;
    }();
    if (!read) {
        Log(CDebugTool::Critical,
            QString("The send queue of the agent side cannot be read: %1").arg(error));
        return false;
    }
    // What earlier runs handed over is this run's to offer again or to record: made its own.
    if (const auto adopted = CSendQueue::Write([&entries] { return CSendQueue::Adopt(entries); });
        !adopted) {
        Log(CDebugTool::Critical,
            QString("The send queue of the agent side cannot be written: %1").arg(adopted.error));
        return false;
    }
    int waiting = 0;
    int offeredAgain = 0;
    std::vector<SETTLING_ROW> unconfirmed;
    for (const SEND_QUEUE_ENTRY &entry : entries) {
        const SMS_ITEM &item = entry.item;
        const QString mobile = item.Numbers.value(0);
        // One handed to the server before the stop whose report did not come is offered again
        // with its ID: the server answers with its result, or takes it now if it never had it.
        if (entry.State == CSendQueue::OnModem && !MayOfferAgain(item.Requester)) {
            unconfirmed.push_back(Unconfirmed(item.Message, mobile, item.QueueID));
            continue;
        }
        PutOutBox(OUTGOING_JOB{item.Message, mobile, item.DCS, item.Priority, item.IgnoreDNC,
                               item.Origin, item.QueueID, item.Requester});
        ++(entry.State == CSendQueue::OnModem ? offeredAgain : waiting);
    }
    if (!unconfirmed.empty())
        m_host->AddSettlingTransactions(std::move(unconfirmed));
    if (waiting || offeredAgain)
        Log(CDebugTool::Note,
            QString("%1 SMS queued before the last stop go to the server once the link is up, and "
                    "%2 handed over whose report did not come are offered again")
                .arg(waiting)
                .arg(offeredAgain));
    return true;
}

int CVexaAgentWrapper::GetPendingCount(std::vector<int> &)
{
    int count = 0;
    return CSendQueue::Count(QueueName, count) ? count : 0;
}

std::optional<SETTLING_ROW> CVexaAgentWrapper::TakeReport(const QString &messageId,
                                                          const QString &result,
                                                          const QString &detail)
{
    std::lock_guard lock(m_pendingLock);
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const CPendingJob &job) {
        return job.MsgID.compare(messageId, Qt::CaseInsensitive) == 0;
    });
    if (it == m_pending.end())
        return std::nullopt;
    const bool success = result.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
    // A failure the server's own row calls "unconfirmed" (its modem had taken the SMS when it
    // was stopped, or never answered) may be on the air: the agent's row says so too.
    const bool unconfirmed = !success && detail == QLatin1String("unconfirmed");
    if (unconfirmed)
        Log(CDebugTool::Attention,
            QString("SMS to %1 unconfirmed: the server's modem had taken it and never confirmed "
                    "it; it may have gone out and is not sent again")
                .arg(it->Mobile));
    SETTLING_ROW row{it->Message, it->Mobile, success,
                     success       ? QString()
                     : unconfirmed ? QStringLiteral("unconfirmed")
                                   : QStringLiteral("the server reported that it was not sent"),
                     it->QueueID != 0 ? CSendQueue::Removal(it->QueueID) : nullptr};
    m_pending.erase(it);
    return row;
}

// Both ends write times in the C locale ("December 12, 2026 ..."), so the echo is read in that
// locale too: in the user's locale the month names would not parse.
void CVexaAgentWrapper::HandleHeartBeatResponse(const QString &echoedTime)
{
    const QDateTime time = QLocale::c().toDateTime(echoedTime, WireTimeFormat);
    if (!time.isValid())
        return;
    std::lock_guard lock(m_heartBeatLock);
    if (!m_lastHeartBeat.isValid() || time > m_lastHeartBeat)
        m_lastHeartBeat = time;
}

void CVexaAgentWrapper::FormatLastHeartBeat(QString &out) const
{
    std::lock_guard lock(m_heartBeatLock);
    out = m_lastHeartBeat.isValid() ? QLocale::c().toString(m_lastHeartBeat, WireTimeFormat)
                                    : QStringLiteral("Nil");
}

QString CVexaAgentWrapper::GetAgentLastHeartBeat()
{
    QString text;
    FormatLastHeartBeat(text);
    return text;
}

int CVexaAgentWrapper::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    CEIManager *manager = EIManager();
    m_concat = manager ? manager->GetSupportConcat() : 0;
    QString message;
    quint8 dcs = 0;
    int priority = 0;
    QStringList numbers;
    if (header.JobType == RecipientJobType) {
        const auto *job = std::get_if<RECIPIENT_JOB>(&body);
        if (!job)
            return JobRefused;
        message = job->Message;
        dcs = job->DCS;
        priority = job->Priority;
        numbers = RecipientJobNumbers(job->Recipients);
    } else if (header.JobType == SMSJobType) {
        const auto *job = std::get_if<SMS_JOB>(&body);
        if (!job)
            return JobRefused;
        message = job->Message;
        dcs = job->DCS;
        priority = job->Priority;
        numbers = job->Numbers;
    } else {
        return JobRefused; // personalised sends (type 6) are not carried to the server
    }
    const QStringList pieces = Pieces(message, dcs, m_concat != 0);
    CBaseAddrBkManager *book = AddressBook();
    std::vector<OUTGOING_JOB> jobs;
    int empty = 0;
    for (const QString &number : numbers) {
        if (number.trimmed().isEmpty()) {
            ++empty;
            continue;
        }
        // Left out here as the sending would leave it out: it is not queued.
        if (header.IgnoreDNC != 1 && Unsubscribed(book, number))
            continue;
        for (const QString &piece : pieces)
            jobs.push_back(
                OUTGOING_JOB{piece, number, dcs, priority, header.IgnoreDNC, header.Origin, 0, {}});
    }
    // The send queue holds what waits for the link; a job that would overfill it is refused
    // whole, and the interface manager records its numbers as failed. The bound is counted in the
    // write that stores the entries, and no lock of the outbox is held across that write: a
    // caller inside its own transaction may wait for another's, never the other way round too.
    if (!jobs.empty()) {
        std::vector<SMS_ITEM> entries;
        for (const OUTGOING_JOB &job : jobs) {
            SMS_ITEM entry;
            entry.Message = job.Message;
            entry.Numbers = QStringList{job.Mobile};
            entry.SubmitTime = header.SubmitTime;
            entry.DCS = job.DCS;
            entry.Priority = job.Priority;
            entry.IgnoreDNC = job.IgnoreDNC;
            entry.Origin = job.Origin;
            entry.SenderID = header.SenderID;
            entries.push_back(std::move(entry));
        }
        bool full = false;
        const auto stored = CSendQueue::Add(QueueName, entries, OutboxCapacity, &full);
        if (full)
            return JobRefused;
        if (!stored) {
            Log(CDebugTool::Critical,
                QString("%1 SMS for the server not queued: the send queue cannot be written (%2)")
                    .arg(jobs.size())
                    .arg(stored.error));
            return QueueNotWritten;
        }
        for (size_t k = 0; k < jobs.size(); ++k)
            jobs[k].QueueID = entries[k].QueueID;
        // Sent only once the caller's transaction holds the entries: a rolled-back job never
        // leaves.
        vexa::platform::Transaction::AfterCommit(
            QString::fromLatin1(vexa::platform::Database::MainSource),
            [this, jobs = std::move(jobs)] {
                m_outbox.WithLock([&jobs](std::vector<OUTGOING_JOB> &queued) {
                    queued.insert(queued.end(), jobs.begin(), jobs.end());
                });
                m_outboxThread.Wake();
            });
    }
    // A number job may carry an empty entry: it is nobody, and its row says the text failed.
    for (int i = 0; i < empty; ++i)
        m_host->AddSettlingTransaction(message, QString(), false,
                                       QStringLiteral("the recipient has no number"), nullptr);
    return 0;
}

void CVexaAgentWrapper::CleanUp()
{
    m_outboxThread.Stop();
    m_heartBeatThread.Stop();
    TakeReceived();
    m_agent.CleanUp();
    // What was received is recorded and handed on. Messages not sent yet wait in the send queue
    // for the next start; those awaiting their report stay marked as handed over, with their
    // IDs, and the next start offers them again.
    HandleInbox();
    size_t awaiting = 0;
    {
        std::lock_guard lock(m_pendingLock);
        awaiting = m_pending.size();
        m_pending.clear();
    }
    const size_t unsent = m_outbox.TakeAll().size();
    if (awaiting || unsent)
        Log(CDebugTool::Note, QString("Agent side stopped with %1 SMS not sent yet, kept for the "
                                      "next start, and %2 awaiting their report")
                                  .arg(unsent)
                                  .arg(awaiting));
}
