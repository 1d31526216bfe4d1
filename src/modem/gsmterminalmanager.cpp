#include "gsmterminalmanager.h"

#include "core/configmanager.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/sendqueue.h"
#include "iwow3800gsmterminal.h"
#include "jobtextparts.h"
#include "messageparts.h"
#include "modemdetection.h"
#include "teltonterminal.h"
#include "wcgsmterminal.h"
#include "wcpdugsmterminal.h"

#include <map>
#include <mutex>
#include <chrono>
#include <thread>

namespace {

// Two pieces of work for one row, in order; either may be none.
std::function<vexa::platform::SqlResult()> Then(std::function<vexa::platform::SqlResult()> first,
                                                std::function<vexa::platform::SqlResult()> second)
{
    if (!first || !second)
        return first ? first : second;
    return [first, second] {
        const vexa::platform::SqlResult done = first();
        return done ? second() : done;
    };
}

int ConcatenationNow(int fallback)
{
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    return manager ? (manager->GetSupportConcat() != 0) : fallback;
}

} // namespace

CGSMTerminalManager::CGSMTerminalManager(GSMTerminalServices services,
                                         std::shared_ptr<IModemDetector> detector)
    : m_services(std::move(services)), m_detector(std::move(detector)),
      m_tags(m_services.contacts, m_services.msgTag)
{
}

CGSMTerminalManager::~CGSMTerminalManager()
{
    CleanUp();
}

int CGSMTerminalManager::Init(const QString &eimFileName)
{
    m_eimFileName = eimFileName;
    const auto config = CConfigManager(eimFileName).TakeSnapshot();
    int pdu = 0;
    int concat = 0;
    if (const int result = config.ReadInt("General", "SupportPDU", 0, pdu))
        return result;
    if (const int result = config.ReadInt("General", "SupportConcat", 0, concat))
        return result;
    m_supportPDU = pdu != 0;
    m_supportConcat = concat != 0;

    // The modems come only from the detection at each start: a modem moved to another port, or
    // a SIM changed, is found as it is now.
    std::vector<CGSMTerminalInfo> found;
    if (!m_detector)
        m_detector = std::make_shared<CModemDetection>();
    if (!m_detector->Detect(eimFileName, found)) {
        Log(CDebugTool::Attention, QStringLiteral("Modem auto-detection process not completed"));
        return DetectionNotCompleted;
    }
    if (found.empty())
        return NoModemDetected;
    m_durable = m_services.durableQueue;
    if (m_durable) {
        QString error;
        if (!CSendQueue::EnsureTable(&error)) {
            Log(CDebugTool::Critical,
                QStringLiteral("The send queue cannot be opened: %1").arg(error));
            return QueueNotWritten;
        }
    }
    if (const int result = OpenTerminals(eimFileName, found))
        return result;
    if (const int result = m_balanceLoad.Init())
        return result;
    return m_durable ? LoadQueue() : 0;
}

int CGSMTerminalManager::OpenTerminals(const QString &eimFileName,
                                       const std::vector<CGSMTerminalInfo> &found)
{
    std::unique_lock lock(m_tableLock);
    m_terminals.clear();
    int missing = 0;
    for (const CGSMTerminalInfo &modem : found) {
        std::unique_ptr<CGSMTerminal> terminal = CreateTerminal(modem);
        if (!terminal) {
            Log(CDebugTool::Critical,
                QStringLiteral("No driver for the modem \"%1\" on COM port %2 (EIM.ini "
                               "[General] SupportPDU=%3)")
                    .arg(modem.Model)
                    .arg(modem.ComPort)
                    .arg(m_supportPDU));
            missing = TerminalNotCreated;
            break;
        }
        Log(CDebugTool::Note, QStringLiteral("COM port %1: %2 %3 is driven as family %4")
                                  .arg(modem.ComPort)
                                  .arg(modem.Maker.isEmpty() ? modem.Model : modem.Maker,
                                       modem.ModelName, terminal->GetFamily()));
        m_terminals.push_back(std::move(terminal));
    }
    // Each opening dialogue waits seconds on its modem: they run side by side, so four modems
    // take as long as one. A driver whose Init failed is kept: CleanUp closes what it opened.
    std::vector<int> codes(m_terminals.size(), 0);
    {
        std::vector<std::jthread> openers;
        for (size_t j = 0; j < m_terminals.size(); ++j)
            openers.emplace_back([&, j] {
                const CGSMTerminalInfo &modem = found[j];
                codes[j] = m_terminals[j]->Init(eimFileName, int(j), modem.ComPort, modem.IMSI,
                                                modem.Model);
            });
    }
    for (size_t j = 0; j < codes.size(); ++j) {
        if (codes[j] != 0)
            return codes[j];
        m_balanceLoad.AddTerminal(int(j), found[j].IMSI);
    }
    return missing;
}

void CGSMTerminalManager::CleanUp()
{
    m_closing = true;
    {
        std::unique_lock lock(m_tableLock);
        // Every modem is told to stop before any waits for its port, and they close side by
        // side: a send waiting on one modem does not hold back the others.
        for (auto &terminal : m_terminals)
            terminal->SignalStop();
        {
            std::vector<std::jthread> closers;
            for (auto &terminal : m_terminals)
                closers.emplace_back([&terminal] { terminal->ClosePort(); });
        }
        m_terminals.clear();
    }
    m_balanceLoad.Stop();
    m_closing = false;
}

namespace {

// The driver family of each model the probe recognises, in PDU mode; in text mode every one is
// driven by the text-mode driver with its flag. The model is compared ignoring case, the first
// matching row wins.
struct ModelDriver
{
    const char *model;
    DriverFamily pduFamily;
    int textModeFlag;
};
constexpr ModelDriver ModelDrivers[] = {
    {"WAVECOM MODEM", DriverFamily::WavecomPDU, 0},
    {"iWOW", DriverFamily::IWow3800, 1},
    {"WAVECOM WIRELESS CPU", DriverFamily::IWow3800, 1},
    {"Sierra Wireless", DriverFamily::IWow3800, 1},
    {"USB MODEM Inc.", DriverFamily::WavecomPDU, 0},
    {"Undefined", DriverFamily::Telton, 0},
};

} // namespace

std::optional<DriverFamily> CGSMTerminalManager::DriverFamilyOf(const QString &model, bool pduMode)
{
    for (const ModelDriver &row : ModelDrivers)
        if (model.compare(QLatin1String(row.model), Qt::CaseInsensitive) == 0)
            return pduMode
                       ? row.pduFamily
                       : (row.textModeFlag ? DriverFamily::TextModeIWow : DriverFamily::TextMode);
    return std::nullopt;
}

std::optional<DriverFamily> CGSMTerminalManager::DriverFamilyOf(const CGSMTerminalInfo &modem,
                                                                bool pduMode)
{
    if (const auto known = DriverFamilyOf(modem.Model, pduMode))
        return known;
    if (pduMode && modem.AcceptsPDU)
        return DriverFamily::Standard;
    if (modem.AcceptsText)
        return DriverFamily::TextMode;
    if (modem.AcceptsPDU)
        return DriverFamily::Standard;
    return std::nullopt;
}

std::unique_ptr<CGSMTerminal> CGSMTerminalManager::CreateTerminal(const QString &model) const
{
    CGSMTerminalInfo modem;
    modem.Model = model;
    return CreateTerminal(modem);
}

std::unique_ptr<CGSMTerminal> CGSMTerminalManager::CreateTerminal(const CGSMTerminalInfo &modem) const
{
    const std::optional<DriverFamily> family = DriverFamilyOf(modem, m_supportPDU);
    if (!family)
        return nullptr;
    switch (*family) {
    case DriverFamily::Standard:
        return std::make_unique<CWcPDUGSMTerminal>(m_services,
                                                   ModemProfile::Standard(m_services.timings));
    case DriverFamily::WavecomPDU:
        return std::make_unique<CWcPDUGSMTerminal>(m_services);
    case DriverFamily::IWow3800:
        return std::make_unique<CIWow3800GSMTerminal>(m_services);
    case DriverFamily::Telton:
        return std::make_unique<CTeltonTerminal>(m_services);
    case DriverFamily::TextMode:
        return std::make_unique<CWcGSMTerminal>(0, m_services);
    case DriverFamily::TextModeIWow:
        return std::make_unique<CWcGSMTerminal>(1, m_services);
    }
    return nullptr;
}

int CGSMTerminalManager::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    std::vector<SMS_ITEM> queued;
    m_supportConcat = ConcatenationNow(m_supportConcat);
    const bool sends = header.JobType == RecipientJobType || header.JobType == SMSJobType
                       || header.JobType == PersonalisedJobType;
    if (sends && !header.SenderID.isEmpty() && m_services.log)
        m_services.log(CDebugTool::Note,
                       QString("Sender ID \"%1\" of a job to the modems is not used: a modem sends "
                               "from its SIM's number")
                           .arg(header.SenderID));
    const auto *terminal = std::get_if<TERMINAL_JOB>(&body);
    const auto *recipients = std::get_if<RECIPIENT_JOB>(&body);
    const auto *numbers = std::get_if<SMS_JOB>(&body);
    if (header.JobType == DeleteSIMJobType && terminal)
        WithTerminal(terminal->TerminalIndex,
                     [&](CGSMTerminal &t) { t.DeleteMessages(char(terminal->Mode)); });
    else if (header.JobType == SignalJobType && terminal)
        WithTerminal(terminal->TerminalIndex, [](CGSMTerminal &t) { t.CheckSignal(); });
    else if (header.JobType == RecipientJobType && recipients)
        QueueToRecipients(header, *recipients, queued);
    else if (header.JobType == PersonalisedJobType && recipients)
        QueuePersonalised(header, *recipients, queued);
    else if (header.JobType == SMSJobType && numbers)
        QueueNumbers(header, *numbers, queued);
    else
        return JobRefused;
    return Enqueue(queued);
}

int CGSMTerminalManager::Enqueue(std::vector<SMS_ITEM> &items)
{
    if (!m_durable) {
        for (const SMS_ITEM &item : items)
            Dispatch(item, {});
        return 0;
    }
    // One entry per number; a number whose owner does not want SMS is left out here, as the
    // send loop would leave it out.
    std::vector<SMS_ITEM> entries;
    std::vector<size_t> itemOf; // the item each entry came from
    for (size_t i = 0; i < items.size(); ++i) {
        const SMS_ITEM &item = items[i];
        for (const QString &number : item.Numbers) {
            if (item.IgnoreDNC != 1 && m_services.contacts) {
                long userID = 0;
                if (m_services.contacts->FindUserIDByMobile(userID, number)
                    && !m_services.contacts->IsSMSSubscribed(userID))
                    continue;
            }
            SMS_ITEM entry = item;
            entry.Numbers = QStringList{number};
            entries.push_back(std::move(entry));
            itemOf.push_back(i);
        }
    }
    if (entries.empty())
        return 0;
    const vexa::platform::SqlResult stored
        = CSendQueue::Add(QString(ExtInterfaceName::GSMTerminalManager), entries);
    if (!stored) {
        Log(CDebugTool::Critical,
            QStringLiteral("%1 SMS not queued: the send queue cannot be written (%2)")
                .arg(entries.size())
                .arg(stored.error));
        return QueueNotWritten;
    }
    // Shared over the modems item by item, as submitted, so the balance load sees each item's
    // numbers together; once the entries are committed (the caller may store the job inside a
    // transaction of its own), so no modem sends what a rollback takes back.
    std::vector<std::pair<SMS_ITEM, std::vector<qint64>>> dispatches;
    for (size_t k = 0; k < entries.size();) {
        SMS_ITEM item = items[itemOf[k]];
        item.Numbers.clear();
        std::vector<qint64> ids;
        for (const size_t from = itemOf[k]; k < entries.size() && itemOf[k] == from; ++k) {
            item.Numbers << entries[k].Numbers.front();
            ids.push_back(entries[k].QueueID);
        }
        dispatches.emplace_back(std::move(item), std::move(ids));
    }
    vexa::platform::Transaction::AfterCommit(
        QString::fromLatin1(vexa::platform::Database::MainSource),
        [this, dispatches = std::move(dispatches)] {
            for (const auto &[item, ids] : dispatches)
                Dispatch(item, ids);
        });
    return 0;
}

int CGSMTerminalManager::LoadQueue()
{
    // What an earlier run (or a program that lost the database to this one) had taken and not
    // begun to send never went: it waits again, and goes out below.
    const QString name = QString(ExtInterfaceName::GSMTerminalManager);
    std::vector<SEND_QUEUE_ENTRY> entries;
    vexa::platform::SqlResult loaded
        = CSendQueue::Write([&name] { return CSendQueue::GiveBackLeftOvers(name); });
    if (loaded)
        loaded = CSendQueue::Load(name, entries);
    if (!loaded) {
        Log(CDebugTool::Critical,
            QStringLiteral("The send queue cannot be read: %1").arg(loaded.error));
        return QueueNotWritten;
    }
    // What a modem had begun to send when the program stopped may have gone out: it is recorded
    // as unconfirmed and never sent again by itself. A text whose first parts went out goes on from
    // the SIM that sent them, wherever that modem is found now: a phone joins the parts of one
    // message only when they come from one sender. Where that SIM is not found, the whole text
    // goes again as a new message, and a failed row on the lost SIM says so. The rest goes out as
    // if just submitted, over the modems there are now.
    enum class Way
    {
        Unconfirmed,
        Dealt,
        OwnSim,
        Again
    };
    std::vector<Way> ways;
    std::vector<GSM_TRANSACTION> rows;
    for (const SEND_QUEUE_ENTRY &entry : entries) {
        const SMS_ITEM &item = entry.item;
        const QString &number = item.Numbers.value(0);
        Way way = Way::Dealt;
        if (entry.State == CSendQueue::OnModem) {
            way = Way::Unconfirmed;
            GSM_TRANSACTION row{item.JobID, 0, item.Message, number, 0, entry.IMSI, QDateTime()};
            row.Reason = QStringLiteral("unconfirmed");
            // Only while the run that took it has not settled it meanwhile: a program that lost
            // the database may still be writing its own row for it, and one row stands.
            row.claim = [entry] { return CSendQueue::RemoveLeftOver(entry); };
            row.alongside = FailureForAgent(item, number, true);
            rows.push_back(std::move(row));
            Log(CDebugTool::Attention,
                QStringLiteral("SMS to %1 unconfirmed: a modem had taken it when the program "
                               "stopped; it may have gone out and is not sent again")
                    .arg(number));
        } else if (item.PartsSent > 0 && HasSim(entry.IMSI)) {
            way = Way::OwnSim;
        } else if (item.PartsSent > 0) {
            way = Way::Again;
            const QString begun = vexa::modem::BegunFrom(entry.IMSI, item.PartsSent);
            GSM_TRANSACTION row{item.JobID, 0, item.Message, number, 0, entry.IMSI, QDateTime()};
            row.Reason
                = vexa::modem::NotFinishedReason(begun, QStringLiteral("was not found at start"));
            row.alongside = [id = item.QueueID, imsi = entry.IMSI] {
                return CSendQueue::StartAgain(id, imsi);
            };
            rows.push_back(std::move(row));
            Log(CDebugTool::Attention,
                QStringLiteral("SMS to %1 is sent again whole as a new message: %2, was not "
                               "found at start")
                    .arg(number, begun));
        }
        ways.push_back(way);
    }
    // The rows are written before anything is handed on. A row the log cannot write now waits
    // there with its work, which then leaves alone an entry another SIM has taken meanwhile.
    if (!rows.empty() && m_services.commitSends)
        m_services.commitSends(rows, {});
    int resent = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        SMS_ITEM item = entries[k].item;
        item.Refusals = entries[k].Attempts;
        switch (ways[k]) {
        case Way::Unconfirmed:
            continue;
        case Way::OwnSim:
            DispatchToSim(entries[k].IMSI, item);
            break;
        case Way::Again:
            item.PartsSent = 0;
            item.ConcatReference = -1;
            item.Refusals = 0;
            Dispatch(item, {item.QueueID});
            break;
        case Way::Dealt:
            Dispatch(item, {item.QueueID});
            break;
        }
        ++resent;
    }
    if (resent)
        Log(CDebugTool::Note,
            QStringLiteral("%1 SMS queued before the last stop are sent now").arg(resent));
    return 0;
}

namespace {

SMS_ITEM ItemFor(const JOB_HEADER &header, quint8 dcs, int priority)
{
    SMS_ITEM item;
    item.SubmitTime = header.SubmitTime;
    item.IgnoreDNC = header.IgnoreDNC;
    item.Origin = header.Origin;
    item.DCS = dcs;
    item.Priority = priority;
    return item;
}

} // namespace

void CGSMTerminalManager::QueueParts(SMS_ITEM item, const QStringList &parts,
                                     const QStringList &numbers, std::vector<SMS_ITEM> &out)
{
    if (parts.size() == 1) {
        item.Message = parts.front();
        item.Numbers = numbers;
        out.push_back(item);
        return;
    }
    for (const QString &number : numbers)
        for (const QString &part : parts) {
            item.Message = part;
            item.Numbers = QStringList{number};
            out.push_back(item);
        }
}

void CGSMTerminalManager::QueueNumbers(const JOB_HEADER &header, const SMS_JOB &job,
                                       std::vector<SMS_ITEM> &out)
{
    SMS_ITEM item = ItemFor(header, job.DCS, job.Priority);
    item.JobID = job.JobID;
    item.Requester = job.Requester;
    item.Message = job.Message;
    // An empty entry is no number: the modem would refuse it on every try.
    QStringList numbers;
    for (const QString &number : job.Numbers) {
        if (number.trimmed().isEmpty())
            Fail(item, QString(), QStringLiteral("the job lists an empty number"));
        else
            numbers << number;
    }
    QueueParts(item, vexa::modem::CutJobText(job.Message, job.DCS, m_supportConcat != 0), numbers,
               out);
}

void CGSMTerminalManager::QueueToRecipients(const JOB_HEADER &header, const RECIPIENT_JOB &job,
                                            std::vector<SMS_ITEM> &out)
{
    IGatewayContacts &contacts = *m_services.contacts;
    SMS_ITEM item = ItemFor(header, job.DCS, job.Priority);
    item.Message = job.Message;
    // A group's members go to the end; a contact goes in front of the contacts placed since the
    // last group (a run of contacts goes out in reverse order, as it always has). A recipient
    // without a mobile is never queued: it leaves a failed row.
    QStringList numbers;
    qsizetype insertAt = 0;
    for (const CRecipient &recipient : job.Recipients) {
        if (recipient.RecipientType == CRecipient::Group) {
            std::vector<QString> mobiles;
            contacts.GetGroupMobiles(recipient.RecipientID, mobiles);
            for (const QString &mobile : mobiles) {
                if (mobile.trimmed().isEmpty())
                    Fail(item, QString(),
                         QStringLiteral("a member of group %1 has no mobile number")
                             .arg(recipient.RecipientID));
                else
                    numbers << mobile;
            }
            insertAt = numbers.size();
        } else if (recipient.RecipientType == CRecipient::Contact) {
            QString mobile;
            if (contacts.GetMobileByUserID(recipient.RecipientID, mobile)
                && !mobile.trimmed().isEmpty())
                numbers.insert(insertAt, mobile);
            else
                Fail(item, QString(),
                     QStringLiteral("contact %1 has no mobile number").arg(recipient.RecipientID));
        }
    }
    QStringList unique;
    for (const QString &number : numbers)
        if (!unique.contains(number, Qt::CaseInsensitive))
            unique << number;
    QueueParts(item, vexa::modem::CutJobText(job.Message, job.DCS, m_supportConcat != 0), unique,
               out);
}

void CGSMTerminalManager::QueuePersonalised(const JOB_HEADER &header, const RECIPIENT_JOB &job,
                                            std::vector<SMS_ITEM> &out)
{
    IGatewayContacts &contacts = *m_services.contacts;
    std::vector<long> ids;
    for (const CRecipient &recipient : job.Recipients) {
        if (recipient.RecipientType == CRecipient::Group) {
            std::vector<long> members;
            contacts.GetGroupMemberIDs(recipient.RecipientID, members);
            ids.insert(ids.end(), members.begin(), members.end());
        } else if (recipient.RecipientType == CRecipient::Contact)
            ids.push_back(recipient.RecipientID);
    }
    // Cut before personalising, so every contact's parts carry the same numbering.
    const QStringList parts = vexa::modem::CutJobText(job.Message, job.DCS, m_supportConcat != 0);
    SMS_ITEM item = ItemFor(header, job.DCS, job.Priority);
    for (const long id : ids) {
        QString mobile;
        if (!contacts.GetMobileByUserID(id, mobile) || mobile.trimmed().isEmpty()) {
            item.Message = job.Message;
            Fail(item, QString(), QStringLiteral("contact %1 has no mobile number").arg(id));
            continue;
        }
        item.Numbers = QStringList{mobile};
        for (const QString &part : parts) {
            item.Message = part;
            PersonalizeMessageByUserID(item.Message, id);
            out.push_back(item);
        }
    }
}

void CGSMTerminalManager::PersonalizeMessageByUserID(QString &text, long userID) const
{
    m_tags.PersonalizeMessageByUserID(text, userID);
}

void CGSMTerminalManager::Fail(const SMS_ITEM &item, const QString &number, const QString &why,
                               qint64 queueID) const
{
    Log(CDebugTool::Attention, QStringLiteral("SMS to %1 not sent: %2")
                                   .arg(number.isEmpty() ? "(no number)" : number, why));
    // An agent's request: the result is held for it with the failed row.
    const auto report = FailureForAgent(item, number);
    if (m_services.addTransaction) {
        GSM_TRANSACTION row{item.JobID, 0, item.Message, number, 0, QString(), QDateTime()};
        row.Reason = why;
        row.alongside = Then(queueID != 0 ? CSendQueue::Removal(queueID) : nullptr, report);
        m_services.addTransaction(row);
    } else if (report) {
        report();
    }
}

namespace {

// The high-priority outbox for a high-priority item, else the outbox.
void Hand(CGSMTerminal &terminal, const SMS_ITEM &item)
{
    if (item.Priority == HighPriority)
        terminal.PutSysOutBox(item);
    else
        terminal.PutOutBox(item);
}

} // namespace

bool CGSMTerminalManager::HasSim(const QString &imsi)
{
    return WithSim(imsi, [](CGSMTerminal &) {});
}

void CGSMTerminalManager::DispatchToSim(const QString &imsi, const SMS_ITEM &item)
{
    WithSim(imsi, [&](CGSMTerminal &terminal) {
        CGSMTerminalInfo settings;
        terminal.GetSettings(settings);
        Log(CDebugTool::Note, QStringLiteral("SMS to %1 goes on from SIM %2 on COM port %3, "
                                             "which sent its first parts")
                                  .arg(item.Numbers.value(0), imsi)
                                  .arg(settings.ComPort));
        Hand(terminal, item);
    });
}

bool CGSMTerminalManager::SendElsewhere(const SMS_ITEM &item, const QString &imsi)
{
    // Called from a modem's own send thread, which CleanUp waits for while it holds the table.
    std::shared_lock lock(m_tableLock, std::defer_lock);
    while (!lock.try_lock()) {
        if (m_closing)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CGSMTerminal *chosen = nullptr;
    std::pair<bool, int> best; // not running, waiting: the least wins
    for (auto &terminal : m_terminals) {
        if (terminal->GetIMSI() == imsi)
            continue;
        const std::pair<bool, int> load{terminal->IsRunning() == 0, terminal->GetPendingCount()};
        if (!chosen || load < best) {
            chosen = terminal.get();
            best = load;
        }
    }
    if (!chosen)
        return false;
    Log(CDebugTool::Note, QStringLiteral("SMS to %1 goes again whole from SIM %2")
                              .arg(item.Numbers.value(0), chosen->GetIMSI()));
    Hand(*chosen, item);
    return true;
}

std::function<vexa::platform::SqlResult()>
CGSMTerminalManager::FailureForAgent(const SMS_ITEM &item, const QString &number,
                                     bool unconfirmed) const
{
    const bool relayed = item.JobID != 0 && !item.Requester.isEmpty();
    if (!relayed || !m_services.serverMode || !m_services.serverMode()
        || !m_services.reportSendResult)
        return nullptr;
    SMS_ITEM failed = item;
    failed.Numbers = QStringList{number};
    return [hold = m_services.reportSendResult, failed, unconfirmed] {
        return hold(failed, false, unconfirmed);
    };
}

void CGSMTerminalManager::Dispatch(const SMS_ITEM &item, const std::vector<qint64> &ids)
{
    // A queued item goes to the modem one entry (number) at a time, each with its key.
    std::multimap<QString, qint64> keys;
    for (size_t k = 0; k < ids.size() && k < size_t(item.Numbers.size()); ++k)
        keys.emplace(item.Numbers[qsizetype(k)], ids[k]);
    const auto put = [&keys](CGSMTerminal &terminal, const SMS_ITEM &share) {
        if (keys.empty()) {
            Hand(terminal, share);
            return;
        }
        for (const QString &number : share.Numbers) {
            SMS_ITEM entry = share;
            entry.Numbers = QStringList{number};
            if (const auto found = keys.find(number); found != keys.end()) {
                entry.QueueID = found->second;
                keys.erase(found);
            }
            Hand(terminal, entry);
        }
    };
    std::shared_lock lock(m_tableLock);
    if (m_terminals.empty())
        return;
    if (m_terminals.size() == 1) {
        put(*m_terminals.front(), item);
        return;
    }
    QStringList numbers = item.Numbers;
    std::vector<CTerminalItem> shares;
    // Each modem's load is read from its own queues, under their locks, while the table lock
    // keeps every driver alive.
    m_balanceLoad.DistributeRecipients(numbers, shares, [this](int index) {
        CBalanceLoadManager::TerminalLoad load{0, false};
        if (index >= 0 && size_t(index) < m_terminals.size()) {
            const CGSMTerminal &terminal = *m_terminals[size_t(index)];
            load.waiting = terminal.GetPendingCount();
            load.working = terminal.IsRunning() != 0;
        }
        return load;
    });
    for (const CTerminalItem &share : shares) {
        if (share.TerminalIndex < 0 || size_t(share.TerminalIndex) >= m_terminals.size())
            continue;
        SMS_ITEM copy = item;
        copy.Numbers = share.Numbers;
        put(*m_terminals[size_t(share.TerminalIndex)], copy);
    }
    // Every SIM serves number ranges and none holds these numbers.
    for (const QString &number : numbers) {
        qint64 id = 0;
        if (const auto found = keys.find(number); found != keys.end()) {
            id = found->second;
            keys.erase(found);
        }
        Fail(item, number, QStringLiteral("it lies outside the number range of every SIM"), id);
    }
}

template <typename F> bool CGSMTerminalManager::WithTerminal(int index, F &&f)
{
    std::shared_lock lock(m_tableLock);
    if (index < 0 || size_t(index) >= m_terminals.size())
        return false;
    f(*m_terminals[size_t(index)]);
    return true;
}

template <typename F> bool CGSMTerminalManager::WithSim(const QString &imsi, F &&f)
{
    std::shared_lock lock(m_tableLock);
    for (auto &terminal : m_terminals)
        if (terminal->GetIMSI() == imsi) {
            f(*terminal);
            return true;
        }
    return false;
}

int CGSMTerminalManager::GetCount()
{
    std::shared_lock lock(m_tableLock);
    return int(m_terminals.size());
}

int CGSMTerminalManager::GetPendingCount(std::vector<int> &perDevice)
{
    std::shared_lock lock(m_tableLock);
    int total = 0;
    for (auto &terminal : m_terminals) {
        const int pending = terminal->GetPendingCount();
        perDevice.push_back(pending);
        total += pending;
    }
    return total;
}

int CGSMTerminalManager::GetTerminalQueueCount(int index)
{
    int count = -1;
    WithTerminal(index, [&](CGSMTerminal &t) { count = t.GetPendingCount(); });
    return count;
}

int CGSMTerminalManager::GetTerminalSignal(int index)
{
    int signal = -1;
    WithTerminal(index, [&](CGSMTerminal &t) { signal = t.GetSignal(); });
    return signal;
}

int CGSMTerminalManager::GetTerminalStatus(int index)
{
    int running = -1;
    WithTerminal(index, [&](CGSMTerminal &t) { running = t.IsRunning(); });
    return running;
}

void CGSMTerminalManager::PauseTerminal(int index)
{
    WithTerminal(index, [](CGSMTerminal &t) { t.Pause(); });
}

void CGSMTerminalManager::ResumeTerminal(int index)
{
    WithTerminal(index, [](CGSMTerminal &t) { t.Resume(); });
}

void CGSMTerminalManager::AddSentCount(const QString &imsi)
{
    m_balanceLoad.AddSentCount(imsi);
}

void CGSMTerminalManager::GetTerminalSettings(CGSMTerminalInfo &out, int index)
{
    WithTerminal(index, [&](CGSMTerminal &t) { t.GetSettings(out); });
}

void CGSMTerminalManager::GetTerminalTraffic(std::vector<QString> &out, int index)
{
    WithTerminal(index, [&](CGSMTerminal &t) {
        std::vector<QString> numbers;
        t.GetTraffic(numbers);
        out.insert(out.end(), numbers.begin(), numbers.end());
    });
}

std::vector<SMS_ITEM> CGSMTerminalManager::GetTerminalQueue(int index)
{
    std::vector<SMS_ITEM> items;
    WithTerminal(index, [&](CGSMTerminal &t) { items = t.GetQueuedItems(); });
    return items;
}

void CGSMTerminalManager::GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int index)
{
    m_balanceLoad.GetBalanceLoadInfo(out, index);
}

int CGSMTerminalManager::UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting)
{
    return m_balanceLoad.UpdateBalanceLoad(setting);
}

int CGSMTerminalManager::DeleteTerminalMessages(int index, quint8 mode)
{
    int result = -1;
    WithTerminal(index, [&](CGSMTerminal &t) { result = t.DeleteMessages(char(mode)); });
    return result;
}

void CGSMTerminalManager::Log(int level, const QString &text) const
{
    if (m_services.log)
        m_services.log(level, text);
}
