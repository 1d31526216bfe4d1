#include "gsmterminalmanager.h"

#include "core/configmanager.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "jobtextparts.h"
#include "wcpdugsmterminal.h"

#include <mutex>
#include <thread>

namespace {

// Where the modems are listed: NumOfTerminals, then ComPort<k>, IMSI<k> and Model<k> from 1.
const QString TerminalsSection = "GSMTerminals";

int ConcatenationNow(int fallback)
{
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    return manager ? (manager->GetSupportConcat() != 0) : fallback;
}

} // namespace

CGSMTerminalManager::CGSMTerminalManager(GSMTerminalServices services)
    : m_services(std::move(services))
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

    int count = 0;
    if (const int result = config.ReadInt(TerminalsSection, "NumOfTerminals", 0, count))
        return result;
    if (count <= 0)
        return 210;

    std::vector<ListedModem> modems;
    for (int j = 0; j < count; ++j) {
        const QString k = QString::number(j + 1);
        ListedModem modem;
        config.ReadInt(TerminalsSection, "ComPort" + k, 0, modem.comPort);
        config.ReadString(TerminalsSection, "IMSI" + k, QString(), modem.imsi);
        config.ReadString(TerminalsSection, "Model" + k, "WAVECOM MODEM", modem.model);
        modems.push_back(modem);
    }
    return OpenTerminals(eimFileName, modems);
}

int CGSMTerminalManager::OpenTerminals(const QString &eimFileName,
                                       const std::vector<ListedModem> &modems)
{
    std::unique_lock lock(m_tableLock);
    m_terminals.clear();
    // The drivers are made in order up to the first model that has none.
    int result = 0;
    for (const ListedModem &modem : modems) {
        std::unique_ptr<CGSMTerminal> terminal = CreateTerminal(modem.model);
        if (!terminal) {
            result = 203;
            break;
        }
        m_terminals.push_back(std::move(terminal));
    }
    // Each opening dialogue waits seconds on its modem: they run side by side, so four modems
    // take as long as one. A driver whose Init failed is kept: CleanUp closes what it opened.
    std::vector<int> codes(m_terminals.size(), 0);
    {
        std::vector<std::jthread> openers;
        for (size_t j = 0; j < m_terminals.size(); ++j)
            openers.emplace_back([&, j] {
                const ListedModem &modem = modems[j];
                codes[j] = m_terminals[j]->Init(eimFileName, int(j), modem.comPort, modem.imsi,
                                                modem.model);
            });
    }
    for (const int code : codes)
        if (code != 0)
            return code;
    return result;
}

void CGSMTerminalManager::CleanUp()
{
    std::unique_lock lock(m_tableLock);
    // Every modem is told to stop before any waits for its port, and they close side by side:
    // a send waiting on one modem does not hold back the others.
    for (auto &terminal : m_terminals)
        terminal->SignalStop();
    {
        std::vector<std::jthread> closers;
        for (auto &terminal : m_terminals)
            closers.emplace_back([&terminal] { terminal->ClosePort(); });
    }
    m_terminals.clear();
}

std::unique_ptr<CGSMTerminal> CGSMTerminalManager::CreateTerminal(const QString &model) const
{
    // Only the PDU-mode Wavecom family is built into this program; the other families (and the
    // text-mode driver) give none, which Init reports as 203.
    if (!m_supportPDU)
        return nullptr;
    for (const char *name : {"WAVECOM MODEM", "USB MODEM Inc."})
        if (model.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return std::make_unique<CWcPDUGSMTerminal>(m_services);
    return nullptr;
}

int CGSMTerminalManager::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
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
        QueueToRecipients(header, *recipients);
    else if (header.JobType == PersonalisedJobType && recipients)
        QueuePersonalised(header, *recipients);
    else if (header.JobType == SMSJobType && numbers)
        QueueNumbers(header, *numbers);
    else
        return JobRefused;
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
                                     const QStringList &numbers)
{
    if (parts.size() == 1) {
        item.Message = parts.front();
        item.Numbers = numbers;
        QueueItem(item);
        return;
    }
    for (const QString &number : numbers)
        for (const QString &part : parts) {
            item.Message = part;
            item.Numbers = QStringList{number};
            QueueItem(item);
        }
}

void CGSMTerminalManager::QueueNumbers(const JOB_HEADER &header, const SMS_JOB &job)
{
    SMS_ITEM item = ItemFor(header, job.DCS, job.Priority);
    item.JobID = job.JobID;
    item.Requester = job.Requester;
    QueueParts(item, vexa::modem::CutJobText(job.Message, job.DCS, m_supportConcat != 0),
               job.Numbers);
}

void CGSMTerminalManager::QueueToRecipients(const JOB_HEADER &header, const RECIPIENT_JOB &job)
{
    IGatewayContacts &contacts = *m_services.contacts;
    // A group's members go to the end; a contact goes in front of the contacts placed since the
    // last group (a run of contacts goes out in reverse order, as it always has).
    QStringList numbers;
    qsizetype insertAt = 0;
    for (const CRecipient &recipient : job.Recipients) {
        if (recipient.RecipientType == CRecipient::Group) {
            std::vector<QString> mobiles;
            contacts.GetGroupMobiles(recipient.RecipientID, mobiles);
            for (const QString &mobile : mobiles)
                numbers << mobile;
            insertAt = numbers.size();
        } else if (recipient.RecipientType == CRecipient::Contact) {
            QString mobile;
            if (contacts.GetMobileByUserID(recipient.RecipientID, mobile) && !mobile.isEmpty())
                numbers.insert(insertAt, mobile);
        }
    }
    QStringList unique;
    for (const QString &number : numbers)
        if (!unique.contains(number, Qt::CaseInsensitive))
            unique << number;
    QueueParts(ItemFor(header, job.DCS, job.Priority),
               vexa::modem::CutJobText(job.Message, job.DCS, m_supportConcat != 0), unique);
}

void CGSMTerminalManager::QueuePersonalised(const JOB_HEADER &header, const RECIPIENT_JOB &job)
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
        if (!contacts.GetMobileByUserID(id, mobile) || mobile.isEmpty())
            continue;
        item.Numbers = QStringList{mobile};
        for (const QString &part : parts) {
            item.Message = part;
            PersonalizeMessageByUserID(item.Message, id);
            QueueItem(item);
        }
    }
}

void CGSMTerminalManager::PersonalizeMessageByUserID(QString &text, long userID) const
{
    if (text.contains("<<"))
        m_services.contacts->ReplaceContactTags(text, userID);
}

void CGSMTerminalManager::QueueItem(const SMS_ITEM &item)
{
    // Every item goes to the first modem until the balance-load manager shares numbers among
    // several.
    WithTerminal(0, [&](CGSMTerminal &terminal) {
        if (item.Priority == HighPriority)
            terminal.PutSysOutBox(item);
        else
            terminal.PutOutBox(item);
    });
}

template <typename F> bool CGSMTerminalManager::WithTerminal(int index, F &&f)
{
    std::shared_lock lock(m_tableLock);
    if (index < 0 || size_t(index) >= m_terminals.size())
        return false;
    f(*m_terminals[size_t(index)]);
    return true;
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
