#pragma once

#include <QString>
#include <vector>

class CGSMTerminalInfo;
class CPerMonthQuotaTerminal;

// What the GSM terminal manager offers beyond the common contract, for the manager's forwarding
// services. A terminal index is the modem's position in the terminal manager's table, from 0;
// the implementation answers for an index it does not hold as for an empty table entry.
class ITerminalServices
{
public:
    virtual ~ITerminalServices() = default;
    virtual int GetTerminalQueueCount(int index) = 0; // -1 for an empty entry
    virtual int GetTerminalSignal(int index) = 0;     // -1 for an empty entry
    virtual int GetTerminalStatus(int index) = 0;     // 1 sending, 0 paused, -1 empty entry
    virtual void PauseTerminal(int index) = 0;
    virtual void ResumeTerminal(int index) = 0;
    virtual void AddSentCount(const QString &imsi) = 0; // one sent SMS against that SIM
    // The modem's COM port and serial settings; out unchanged for an empty entry.
    virtual void GetTerminalSettings(CGSMTerminalInfo &out, int index) = 0;
    // The numbers waiting in the modem's queues, the ones being sent first.
    virtual void GetTerminalTraffic(std::vector<QString> &out, int index) = 0;
    // The balance-load setting of the modem's SIM; out unchanged when it has none.
    virtual void GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int index) = 0;
    // Stores one SIM's balance-load setting: 0, or 221 when it could not be stored.
    virtual int UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting) = 0;
    // Deletes the stored messages of the modem's SIM (mode 0 all, 1 read, 2 read and sent) and
    // waits for its answer: a CGSMTerminal::DeleteResult, -1 for an empty entry.
    virtual int DeleteTerminalMessages(int index, quint8 mode) = 0;
};

// What the agent side offers beyond the common contract.
class IAgentLinkServices
{
public:
    virtual ~IAgentLinkServices() = default;
    virtual int GetAgentState() = 0; // 0 not connected, 1 connected, 2 connecting
    // The last heart-beat reply as "%B %d, %Y %H:%M:%S", or "Nil" when none came.
    virtual QString GetAgentLastHeartBeat() = 0;
};
