#pragma once

#include "gatewaycontacts.h"
#include "platform/database.h"

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// One transaction-log row for one number the HTTP gateway was asked to send to.
struct HTTPSMS_TRANSACTION
{
    long AgentID = 0;
    int TransactionType = 0; // 0 outgoing
    QString Message;         // the personalised text as typed (not escaped, not hexadecimal)
    QString PhoneNum;        // the number as sent, area code included
    int Success = 0;
    QString IMSI;       // the sender used
    QDateTime DateTime; // null: now
    QString Reason;     // why it failed
    // The send queue's work that belongs with the row (the entry it settles): committed with it.
    std::function<vexa::platform::SqlResult()> alongside;
    // The writer's claim on that entry, run before the row: when it changes no row, another
    // program recorded the entry already, and the row and its work are left out.
    std::function<vexa::platform::SqlResult()> claim;
};

// The single place where the gateway's rows reach the transaction log: the resource handler's
// transaction manager, when there is one.
void AddHTTPSMSTransactionRecord(const HTTPSMS_TRANSACTION &row);
// True while the transaction log cannot write its rows, or while this program may not send (its
// main database's lock is not known to be held): the gateway then sends nothing. (The
// forbidden period that holds the modems does not apply to the gateway.)
bool IsHTTPSMSSendingHeld();

// The neighbours the HTTP gateway uses and its timing. The defaults are the program's own;
// tests replace them.
struct HTTPSMSServices
{
    std::shared_ptr<IGatewayContacts> contacts
        = std::make_shared<CResourceHandlerGatewayContacts>();
    // A message tag's text (tag 1 the name, tag 2 the number): the template editor's.
    CMsgTagService::TagLookup msgTag = CMsgTagService::ProgramMsgTag;
    std::function<void(const HTTPSMS_TRANSACTION &)> addTransaction = AddHTTPSMSTransactionRecord;
    std::function<bool()> sendingHeld = IsHTTPSMSSendingHeld;
    // Every request ends within this time, so a silent gateway cannot stall the outbox.
    std::chrono::milliseconds httpTimeout{30000};
    std::chrono::milliseconds period{500}; // between send passes
    bool systemProxy = true;
    // Authorities trusted for HTTPS besides the system's (tests: a throw-away one).
    QList<QSslCertificate> extraCaCertificates;
    // Whether the jobs are kept in the send queue table until their rows are written (the
    // program's gateway); tests of the sending alone keep them in memory.
    bool durableQueue = false;
};
