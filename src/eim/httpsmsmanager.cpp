#include "httpsmsmanager.h"

#include "addressbook/numberform.h"
#include "core/resourcehandler.h"
#include "sendqueue.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <optional>
#include <system_error>

namespace {

// The form declares its character set: a gateway reads the "%XX" of a plain text as bytes of it.
constexpr QByteArrayView FormContentType = "application/x-www-form-urlencoded; charset=ISO-8859-1";
constexpr qsizetype ReplyLimit = 3000; // bytes of a reply that are looked at
constexpr int SenderLimit = 11;        // characters the gateway shows as the sender
constexpr QLatin1StringView BalancePath("cgi-bin/requestbalance");
constexpr QLatin1StringView BalanceKey("total_credit_bal=");
constexpr QLatin1StringView HiddenSecret("*****");

// A form value as the form encoding wants it: every byte outside the unreserved characters as
// %XX of its UTF-8, so no value can add a field or change another ("+" would read as a blank).
QByteArray FormValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

constexpr int HttpOk = 200;

// A plain text for "gw-text": the five form characters escaped, then every character outside
// printable ASCII as "%XX" of its ISO-8859-1 byte. None when the text holds a character that set
// lacks: sent as another character it would reach the phone changed.
std::optional<QByteArray> PlainFormText(const QString &text)
{
    QString escaped = text;
    CHTTPSMSManager::EscapeFormText(escaped);
    QByteArray form;
    form.reserve(escaped.size());
    for (const QChar c : escaped) {
        const char16_t unit = c.unicode();
        if (unit > 0xFF)
            return std::nullopt;
        if (unit >= 0x20 && unit < 0x7F)
            form += char(unit);
        else
            form += '%' + QByteArray::number(unit, 16).toUpper().rightJustified(2, '0');
    }
    return form;
}

// The gateway's verdict: the reply's first "status" field holds exactly "0". Fields are separated
// by "&" or line breaks; "status=01", or an error page that mentions "status=0" in its words, is
// not a success.
bool ReplySaysSent(const QString &reply)
{
    static const QRegularExpression separators(QStringLiteral("[&\\r\\n]"));
    for (const QString &field : reply.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf('=');
        if (equals >= 0 && field.left(equals).trimmed() == QLatin1String("status"))
            return field.mid(equals + 1).trimmed() == QLatin1String("0");
    }
    return false;
}

// The reply as text: the gateway's bytes read as Latin-1, which maps every byte to a character.
QString ReplyText(const QByteArray &body)
{
    return QString::fromLatin1(body.left(ReplyLimit));
}

} // namespace

CHTTPSMSManager::CHTTPSMSManager(HTTPSMSServices services)
    : m_services(std::move(services)), m_tags(m_services.contacts, m_services.msgTag),
      m_httpSession({QCoreApplication::applicationName(), m_services.httpTimeout,
                     m_services.systemProxy, m_services.extraCaCertificates})
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    m_server = handler->GetHTTPSMSServer();
    m_object = handler->GetHTTPSMSObject();
    m_port = handler->GetHTTPSMSPort();
    m_useTLS = handler->GetHTTPSMSUseTLS() == 1;
    m_username = handler->GetHTTPSMSUsername();
    m_password = handler->GetHTTPSMSPassword();
}

CHTTPSMSManager::~CHTTPSMSManager()
{
    m_outboxThread.Stop();
}

int CHTTPSMSManager::Init(const QString &eimFileName)
{
    m_eimFileName = eimFileName;
    if (m_services.durableQueue) {
        std::vector<SEND_QUEUE_ENTRY> entries;
        QString error;
        const QString name = QString(ExtInterfaceName::HTTPSMS);
        const bool read = CSendQueue::EnsureTable(&error) && [&] {
            vexa::platform::SqlResult loaded
                = CSendQueue::Write([&name] { return CSendQueue::GiveBackLeftOvers(name); });
            if (loaded)
                loaded = CSendQueue::Load(name, entries);
            error = loaded.error;
            return loaded.ok;
        }();
        if (!read) {
            CResourceHandler::GetInstance()->Log(
                CDebugTool::Critical,
                QString("The send queue of the HTTP gateway cannot be read: %1").arg(error));
            return QueueNotWritten;
        }
        // One being posted when the program stopped may have reached the gateway: recorded as
        // unconfirmed, never posted again by itself. The rest goes out now, also what an earlier
        // run had taken and not begun to post.
        for (const SEND_QUEUE_ENTRY &entry : entries) {
            if (entry.State == CSendQueue::OnModem) {
                Log(QString("SMS via HTTP to %1 unconfirmed: it was being posted when the program "
                            "stopped and is not posted again")
                        .arg(entry.item.Numbers.value(0)));
                HTTPSMS_TRANSACTION row;
                row.AgentID = entry.item.JobID;
                row.Message = entry.item.Message;
                row.PhoneNum = entry.item.Numbers.value(0);
                row.Reason = QStringLiteral("unconfirmed");
                row.claim = [entry] { return CSendQueue::RemoveLeftOver(entry); };
                m_services.addTransaction(row);
            } else {
                PutOutBox(entry.item);
            }
        }
    }
    try {
        m_outboxThread.Start(
            "HTTPSMSOutBox", m_services.period, [this] { CheckOutBox(); },
            [this] { Log("HTTPSMSOutBox Thread exited"); });
    } catch (const std::system_error &error) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QString("HTTPSMSOutBox thread cannot be started: %1").arg(error.what()));
        return 205;
    }
    return 0;
}

void CHTTPSMSManager::CleanUp()
{
    m_outboxThread.Stop();
}

void CHTTPSMSManager::PutOutBox(const SMS_ITEM &item)
{
    m_outbox.Add(item);
}

int CHTTPSMSManager::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    SMS_ITEM item;
    item.SubmitTime = header.SubmitTime;
    item.IgnoreDNC = header.IgnoreDNC;
    item.Origin = header.Origin;
    item.SenderID = header.SenderID;
    IGatewayContacts &contacts = *m_services.contacts;

    if (header.JobType == SMSJobType) {
        const auto *job = std::get_if<SMS_JOB>(&body);
        if (!job)
            return JobRefused;
        item.Message = job->Message;
        item.DCS = job->DCS;
        item.Priority = job->Priority;
        item.JobID = job->JobID;
        item.Requester = job->Requester;
        item.Numbers = job->Numbers;
        std::vector<SMS_ITEM> items{item};
        return Enqueue(items);
    }

    const auto *job = std::get_if<RECIPIENT_JOB>(&body);
    if (!job || (header.JobType != RecipientJobType && header.JobType != PersonalisedJobType))
        return JobRefused;
    item.Message = job->Message;
    item.DCS = job->DCS;
    item.Priority = job->Priority;

    if (header.JobType == RecipientJobType) {
        // Each number once. A group's members go to the end; a contact's mobile goes where the
        // previous contact's went, so a run of contacts ends up in reverse order.
        QStringList numbers;
        qsizetype insertAt = 0;
        const auto taken
            = [&](const QString &number) { return numbers.contains(number, Qt::CaseInsensitive); };
        for (const CRecipient &recipient : job->Recipients) {
            if (recipient.RecipientType == CRecipient::Group) {
                std::vector<QString> mobiles;
                contacts.GetGroupMobiles(recipient.RecipientID, mobiles);
                for (const QString &mobile : mobiles)
                    if (!taken(mobile))
                        numbers.append(mobile);
                insertAt = numbers.size();
            } else if (recipient.RecipientType == CRecipient::Contact) {
                QString mobile;
                if (contacts.GetMobileByUserID(recipient.RecipientID, mobile) && !taken(mobile))
                    numbers.insert(insertAt, mobile);
            }
        }
        item.Numbers = numbers;
        std::vector<SMS_ITEM> items{item};
        return Enqueue(items);
    }

    // Personalised: one item per contact reached, duplicates kept.
    std::vector<long> userIDs;
    for (const CRecipient &recipient : job->Recipients) {
        if (recipient.RecipientType == CRecipient::Group)
            contacts.GetGroupMemberIDs(recipient.RecipientID, userIDs);
        else if (recipient.RecipientType == CRecipient::Contact)
            userIDs.push_back(recipient.RecipientID);
    }
    std::vector<SMS_ITEM> items;
    for (long userID : userIDs) {
        QString text = job->Message;
        PersonalizeMessageByUserID(text, userID);
        // A contact without a mobile keeps an empty number: its send fails with a row.
        QString mobile;
        contacts.GetMobileByUserID(userID, mobile);
        item.Message = text;
        item.Numbers = QStringList{mobile};
        items.push_back(item);
    }
    return Enqueue(items);
}

int CHTTPSMSManager::Enqueue(std::vector<SMS_ITEM> &items)
{
    if (!m_services.durableQueue) {
        for (const SMS_ITEM &item : items)
            PutOutBox(item);
        return 0;
    }
    // One entry per number (an empty one too: it fails with its row when its turn comes); a
    // number whose owner does not want SMS is left out here, as the sending would leave it out.
    IGatewayContacts &contacts = *m_services.contacts;
    std::vector<SMS_ITEM> entries;
    for (const SMS_ITEM &item : items)
        for (const QString &number : item.Numbers) {
            long userID = 0;
            if (item.IgnoreDNC != 1 && !number.trimmed().isEmpty()
                && contacts.FindUserIDByMobile(userID, number) && !contacts.IsSMSSubscribed(userID))
                continue;
            SMS_ITEM entry = item;
            entry.Numbers = QStringList{number};
            entries.push_back(std::move(entry));
        }
    if (entries.empty())
        return 0;
    const vexa::platform::SqlResult stored
        = CSendQueue::Add(QString(ExtInterfaceName::HTTPSMS), entries);
    if (!stored) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QString("%1 SMS via HTTP not queued: the send queue cannot be written (%2)")
                .arg(entries.size())
                .arg(stored.error));
        return QueueNotWritten;
    }
    // Once the entries are committed: the caller may store the job inside its own transaction.
    vexa::platform::Transaction::AfterCommit(
        QString::fromLatin1(vexa::platform::Database::MainSource),
        [this, entries = std::move(entries)] {
            for (const SMS_ITEM &entry : entries)
                PutOutBox(entry);
        });
    return 0;
}

int CHTTPSMSManager::GetPendingCount(std::vector<int> &)
{
    if (!m_services.durableQueue)
        return 0;
    int count = 0;
    return CSendQueue::Count(QString(ExtInterfaceName::HTTPSMS), count) ? count : 0;
}

bool CHTTPSMSManager::QueueWork(const std::function<vexa::platform::SqlResult()> &work,
                                const QString &what)
{
    const vexa::platform::SqlResult done = CSendQueue::Write(work);
    if (!done)
        Log(QString("SMS via HTTP %1 waits: the send queue cannot be written (%2)")
                .arg(what, done.error));
    return done.ok;
}

void CHTTPSMSManager::PersonalizeMessageByUserID(QString &text, long userID)
{
    m_tags.PersonalizeMessageByUserID(text, userID);
}

void CHTTPSMSManager::PersonalizeMessage(QString &text, const QString &number)
{
    m_tags.PersonalizeMessage(text, number);
}

void CHTTPSMSManager::EscapeFormText(QString &text)
{
    // "%" first, so the signs the later passes bring in stay as they are.
    text.replace('%', "%25");
    text.replace('&', "%26");
    text.replace('+', "%2B");
    text.replace('$', "%24");
    text.replace(':', "%3A");
}

int CHTTPSMSManager::CheckOutBox()
{
    const auto held = [this] { return m_services.sendingHeld && m_services.sendingHeld(); };
    if (held())
        return 0;
    const std::vector<SMS_ITEM> workList = m_outbox.TakeAll();
    for (size_t i = 0; i < workList.size(); ++i) {
        for (qsizetype n = 0; n < workList[i].Numbers.size(); ++n) {
            // Looked at before every number, so the sending stops at the first row the log
            // cannot take; the rest goes back in front of the outbox for a later pass.
            const SMS_ITEM &item = workList[i];
            const auto putBack = [&] {
                std::vector<SMS_ITEM> rest{workList[i]};
                rest.front().Numbers = workList[i].Numbers.mid(n);
                rest.insert(rest.end(), workList.begin() + qsizetype(i) + 1, workList.end());
                m_outbox.WithLock([&rest](std::vector<SMS_ITEM> &items) {
                    items.insert(items.begin(), rest.begin(), rest.end());
                });
            };
            // A queued SMS is taken, then marked as being posted right before it goes: if the
            // program dies once it is marked, it is recorded as unconfirmed rather than posted
            // twice; one taken and not marked waits again at the next start.
            // On a stop a queued SMS stays in the queue for the next start; one kept in memory
            // only is sent in this last pass, as it would be lost otherwise.
            // Only a take that changed the entry lets it go: another program on the database
            // may have taken it. The take may have waited on the database, so the hold is asked
            // again after it; the mark asks the permit (and a server) itself.
            const bool stopping = item.QueueID != 0 && m_outboxThread.StopSignal().IsSet();
            const bool taking = item.QueueID != 0 && !item.Numbers[n].trimmed().isEmpty();
            const QString what = "to " + item.Numbers[n];
            std::vector<qint64> taken;
            if (held() || stopping
                || (taking
                    && !QueueWork(
                        [&] { return CSendQueue::Take({item.QueueID}, QString(), &taken); }, what))
                || held()
                || (taking && !taken.empty()
                    && !QueueWork(
                        [&] { return CSendQueue::MarkOnModem({item.QueueID}, QString(), &taken); },
                        what))) {
                putBack();
                return 0;
            }
            if (taking && taken.empty()) {
                Log(QString("SMS via HTTP to %1 is not posted here: another Vexa program on this "
                            "database has taken it")
                        .arg(item.Numbers[n]));
                continue;
            }
            SendToNumber(workList[i], workList[i].Numbers[n]);
        }
    }
    return 0;
}

QUrl CHTTPSMSManager::GatewayUrl(const QString &path) const
{
    QUrl url;
    url.setScheme(m_useTLS ? "https" : "http");
    url.setHost(m_server);
    if (m_port < 0 || m_port > 65535)
        return QUrl(); // no such port: every request fails as a transport error
    url.setPort(m_port != 0 ? m_port : m_useTLS ? 443 : 80);
    url.setPath(path.startsWith('/') ? path : '/' + path);
    return url;
}

QByteArray CHTTPSMSManager::SendForm(const SMS_ITEM &item, const QString &sender,
                                     const QString &number, const QString &text,
                                     bool secretsHidden) const
{
    QByteArray form
        = "gw-username=" + (secretsHidden ? QByteArray(HiddenSecret.data()) : FormValue(m_username))
          + "&gw-password="
          + (secretsHidden ? QByteArray(HiddenSecret.data()) : FormValue(m_password))
          + "&gw-from=" + FormValue(sender) + "&gw-to=" + FormValue(number);
    if (item.DCS == NormalTextViaHTTP) {
        // SendToNumber sends only a text the form's character set carries.
        form += "&gw-coding=1&gw-text=" + PlainFormText(text).value_or(QByteArray());
    } else {
        form += "&gw-coding=3&gw-url-text=";
        for (QChar unit : text)
            form += QByteArray::number(unit.unicode(), 16).toUpper().rightJustified(4, '0');
    }
    return form;
}

void CHTTPSMSManager::SendToNumber(const SMS_ITEM &item, const QString &listedNumber)
{
    IGatewayContacts &contacts = *m_services.contacts;
    QString sender = item.SenderID.isEmpty() ? CResourceHandler::GetInstance()->GetHTTPSMSSender()
                                             : item.SenderID;
    sender.truncate(SenderLimit);
    // A recipient without a number (an empty entry of a number job, a member or contact without a
    // mobile) is never posted: the area code alone would go to the gateway as a number.
    if (listedNumber.trimmed().isEmpty()) {
        Record(item, item.Message, QString(), sender, false,
               QStringLiteral("the recipient has no number"));
        Log(QString("SMS via HTTP not sent: the recipient has no number"));
        return;
    }
    if (item.IgnoreDNC != 1) {
        long userID = 0;
        if (contacts.FindUserIDByMobile(userID, listedNumber)
            && !contacts.IsSMSSubscribed(userID)) {
            if (item.QueueID != 0)
                QueueWork(CSendQueue::Removal(item.QueueID), "to " + listedNumber);
            return;
        }
    }

    QString text = item.Message;
    PersonalizeMessage(text, listedNumber);
    const QString number
        = vexa::addressbook::InternationalNumber(listedNumber, contacts.GetDefaultAreaCode());
    if (item.DCS == NormalTextViaHTTP && !PlainFormText(text)) {
        const QString reason = QStringLiteral("the text has characters that Normal Text "
                                              "(ISO-8859-1) cannot carry; send it as Unicode Text "
                                              "via HTTP");
        Record(item, text, number, sender, false, reason);
        Log(QString("SMS via HTTP to %1 not sent: %2").arg(number, reason));
        return;
    }

    const vexa::platform::HttpResult reply
        = m_httpSession.Post(GatewayUrl(m_object), FormContentType.toByteArray(),
                             SendForm(item, sender, number, text, false), ReplyLimit);
    const QString replyText = ReplyText(reply.body);
    const bool success = reply.answered && reply.status == HttpOk && ReplySaysSent(replyText);
    const QString reason = success ? QString()
                           : reply.answered && reply.status != HttpOk
                               ? QString("HTTP %1 %2").arg(reply.status).arg(replyText)
                           : reply.answered ? replyText
                                            : QString("no answer (%1)").arg(reply.errorCode);
    Record(item, text, number, sender, success, reason.trimmed());

    if (success)
        Log(QString("Success sending SMS via HTTP. Form Data: %1")
                .arg(QString::fromLatin1(SendForm(item, sender, number, text, true))));
    else if (reply.answered && reply.status != HttpOk)
        Log(QString("Error sending SMS via HTTP to %1. Error Code: HTTP %2 %3")
                .arg(number)
                .arg(reply.status)
                .arg(replyText));
    else if (reply.answered)
        Log(QString("Error sending SMS via HTTP to %1. Error Code: %2").arg(number, replyText));
    else
        Log(QString("Error sending SMS via HTTP to %1. Error Code: %2")
                .arg(number)
                .arg(reply.errorCode));
}

void CHTTPSMSManager::Record(const SMS_ITEM &item, const QString &text, const QString &number,
                             const QString &sender, bool success, const QString &reason)
{
    HTTPSMS_TRANSACTION row;
    row.AgentID = item.JobID;
    row.TransactionType = 0;
    row.Message = text;
    row.PhoneNum = number;
    row.Success = success ? 1 : 0;
    row.IMSI = sender;
    row.Reason = reason;
    if (item.QueueID != 0) {
        row.claim = CSendQueue::Claiming(item.QueueID);
        row.alongside = CSendQueue::Removal(item.QueueID);
    }
    m_services.addTransaction(row);
}

void CHTTPSMSManager::GetBalance(QString &result)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    const QByteArray form = "gw-username=" + FormValue(handler->GetHTTPSMSUsername())
                            + "&gw-password=" + FormValue(handler->GetHTTPSMSPassword());
    const vexa::platform::HttpResult reply = m_httpSession.Post(
        GatewayUrl(BalancePath), FormContentType.toByteArray(), form, ReplyLimit);
    if (!reply.answered) {
        result = "Error in sending request";
        return;
    }
    const QString replyText = ReplyText(reply.body);
    Log(QString("HTTPSMS Balance: %1").arg(replyText));
    const qsizetype key = replyText.indexOf(BalanceKey);
    if (key < 0) {
        result = "Error in retrieval balance. Code 1.";
        return;
    }
    const qsizetype start = key + BalanceKey.size();
    const qsizetype end = replyText.indexOf('&', start);
    if (end < 0) {
        result = "Error in retrieving balance. Code 2.";
        return;
    }
    result = replyText.mid(start, end - start);
}

void CHTTPSMSManager::Log(const QString &text) const
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}
