#pragma once

#include "platform/database.h"
#include "queueitems.h"
#include "scheduling/msgtagservice.h"

#include <QString>
#include <functional>
#include <vector>

// An outgoing row that settles a queued message: `settle` (its removal from the send queue) is
// written in the row's transaction, so both are written or neither.
struct SETTLING_ROW
{
    QString message;
    QString phoneNum;
    bool success = false;
    QString reason;
    std::function<vexa::platform::SqlResult()> settle;
};

// What the agent side hands on: transaction records, received SMS for the auto-response rules,
// and the personalisation of a text for its recipient.
class IAgentSideHost
{
public:
    enum TransactionType
    {
        Outgoing = 0,
        Incoming = 1
    };
    virtual ~IAgentSideHost() = default;
    virtual void AddTransaction(int transactionType, const QString &message,
                                const QString &phoneNum, bool success)
        = 0;
    // The rows that settle queued messages, all in one transaction with their settling work. A
    // row the log cannot take now waits in it together with its work, so the entry stays queued
    // until the row is written.
    virtual void AddSettlingTransactions(std::vector<SETTLING_ROW> rows) = 0;
    void AddSettlingTransaction(const QString &message, const QString &phoneNum, bool success,
                                const QString &reason,
                                const std::function<vexa::platform::SqlResult()> &settle)
    {
        AddSettlingTransactions({SETTLING_ROW{message, phoneNum, success, reason, settle}});
    }
    virtual void PostReceivedSms(const SMS_RCV_ITEM &item) = 0;
    // Replaces the name, number and contact-field tags for the contact holding that mobile.
    virtual void Personalise(QString &text, const QString &mobile) = 0;
    // True while the transaction log cannot record what is sent, or while this program may not
    // send (its main database's lock is not known to be held): nothing is sent meanwhile.
    virtual bool IsSendingHeld() { return false; }
};

// The program's host: records through the resource handler's transaction log (AgentID 0, no
// IMSI, the current time; a write that fails waits in the log, which holds the sending until it
// is written), posts received SMS to the resource handler's auto-response manager and personalises
// through the message-tag service.
class CStandardAgentSideHost : public IAgentSideHost
{
public:
    void AddTransaction(int transactionType, const QString &message, const QString &phoneNum,
                        bool success) override;
    void AddSettlingTransactions(std::vector<SETTLING_ROW> rows) override;
    void PostReceivedSms(const SMS_RCV_ITEM &item) override;
    void Personalise(QString &text, const QString &mobile) override;
    bool IsSendingHeld() override;

private:
    CMsgTagService m_tags;
};
