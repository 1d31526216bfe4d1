#pragma once

#include "extinterface.h"
#include "httpsmsservices.h"
#include "mailbox.h"
#include "platform/httpclient.h"
#include "platform/workerthread.h"
#include "queueitems.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The external interface "HTTPSMS": sends SMS through a web SMS gateway, one HTTP POST of a
// URL-encoded form per recipient number, sent only when the gateway answers HTTP 200 with the
// status field "status=0", and asks the gateway for the account's remaining credit. It receives
// nothing.
//
// The gateway speaks plain HTTP, or HTTPS with its certificate checked when General.ini
// [HTTPSMS] UseTLS is 1 (then the user name and password never leave unencrypted: a gateway whose
// certificate does not verify gets nothing). The endpoint is a setting. The account never reaches
// the debug log. A "Normal Text via HTTP" goes in ISO-8859-1, the character set the form
// declares; a text that set cannot carry is not sent and leaves a failed row.
class CHTTPSMSManager : public CExtInterface
{
public:
    // Copies Server, Object, Port, Username and Password from the resource handler: a change
    // reaches the sending at the next start.
    explicit CHTTPSMSManager(HTTPSMSServices services = {});
    ~CHTTPSMSManager() override; // stops and joins the outbox thread

    // Starts the HTTPSMSOutBox thread, after the SMS the send queue kept from the last run are
    // back in the outbox; 0, 225 when the send queue cannot be read, or 205 when the thread
    // cannot be made.
    int Init(const QString &eimFileName) override;
    // Stops the outbox thread and waits for it: a pass in progress ends after the number it is
    // sending; queued SMS stay in the send queue for the next start.
    void CleanUp() override;
    // Job types 1, 3 and 6 become outbox items (0); others are refused (JobRefused).
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    void Poll() override {}
    bool NeedsPoll() const override { return false; }
    void CheckMailBox() override {}
    int GetCount() override { return 0; }
    // The SMS waiting in the send queue for the gateway (0 when the jobs are kept in memory).
    int GetPendingCount(std::vector<int> &) override;
    // One balance query on the caller's thread: the balance or one of three error texts.
    void GetBalance(QString &result) override;

    virtual void PutOutBox(const SMS_ITEM &item);

    // One send pass over everything the outbox holds now (nothing while the transaction log
    // holds the sending); 0.
    int CheckOutBox();

    // Escapes the five characters the gateway's form gives a meaning: % & + $ :
    static void EscapeFormText(QString &text);
    // Fills tag 1 with the name and tag 2 with the number, and the contact's field tags, when a
    // contact has the number; otherwise leaves the text alone.
    void PersonalizeMessage(QString &text, const QString &number);
    void PersonalizeMessageByUserID(QString &text, long userID);

private:
    struct SendOutcome
    {
        bool success = false;
        QString logLine;
    };

    // Stores the job's items in the send queue, one entry per number, then puts them in the
    // outbox; 0 or 225.
    int Enqueue(std::vector<SMS_ITEM> &items);
    void SendToNumber(const SMS_ITEM &item, const QString &number);
    // Runs queue work in a transaction of its own; false (logged) when it could not be written.
    bool QueueWork(const std::function<vexa::platform::SqlResult()> &work, const QString &what);
    // One outgoing transaction row for a number of the item.
    void Record(const SMS_ITEM &item, const QString &text, const QString &number,
                const QString &sender, bool success, const QString &reason);
    QUrl GatewayUrl(const QString &path) const;
    // The form for one number; secretsHidden gives the form as it may be logged.
    QByteArray SendForm(const SMS_ITEM &item, const QString &sender, const QString &number,
                        const QString &text, bool secretsHidden) const;
    void Log(const QString &text) const;

    HTTPSMSServices m_services;
    CMsgTagService m_tags;
    vexa::platform::HttpClient m_httpSession;
    QString m_server;
    QString m_object;
    int m_port = 0;
    bool m_useTLS = false;
    QString m_username;
    QString m_password;
    CMailBox<SMS_ITEM> m_outbox;
    vexa::platform::WorkerThread m_outboxThread;
};
