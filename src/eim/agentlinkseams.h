#pragma once

#include "queueitems.h"

#include <QString>
#include <vector>

// The neighbours the agent/server link needs that this program does not have yet. Each side
// holds one of these; the program's kinds registry gives the "not wired" stand-ins below until the
// agent list, the transaction log, the auto-response engine and the message tags exist, and then
// only these stand-ins change.

// The agent list as the server side reads it: which names may log in, and their IDs.
class IAgentDirectory
{
public:
    virtual ~IAgentDirectory() = default;
    virtual bool IsAgentName(const QString &name) = 0; // ignoring case
    virtual long GetAgentID(const QString &name) = 0;  // 0 when the name is not listed
    virtual QString GetAgentName(long agentID) = 0;    // empty when the ID is not listed
    virtual std::vector<long> GetAgents() = 0;         // the IDs of every listed agent
};

// Until the agent manager is wired in: no agent is listed, so every login is refused.
class CUnwiredAgentDirectory : public IAgentDirectory
{
public:
    bool IsAgentName(const QString &) override { return false; }
    long GetAgentID(const QString &) override { return 0; }
    QString GetAgentName(long) override { return {}; }
    std::vector<long> GetAgents() override { return {}; }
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
    virtual void PostReceivedSms(const SMS_RCV_ITEM &item) = 0;
    // Replaces the name, number and contact-field tags for the contact holding that mobile.
    virtual void Personalise(QString &text, const QString &mobile) = 0;
};

// Until the transaction log, auto-response engine and message tags are wired in: nothing is
// recorded or answered and texts go out as written.
class CUnwiredAgentSideHost : public IAgentSideHost
{
public:
    void AddTransaction(int, const QString &, const QString &, bool) override {}
    void PostReceivedSms(const SMS_RCV_ITEM &) override {}
    void Personalise(QString &, const QString &) override {}
};
