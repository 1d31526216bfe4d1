#pragma once

#include "eim/extinterface.h"
#include "eim/interfaceservices.h"
#include "gsmterminal.h"
#include "gsmterminalservices.h"

#include <memory>
#include <shared_mutex>
#include <vector>

// The external interface "GSMTerminalManager": all the GSM modems of this computer. Init creates
// and opens one driver per modem listed in EIM.ini [GSMTerminals]; SubmitJob turns send jobs into
// queue items and hands them to a modem's outbox, delete and signal jobs go to the modem named.
// The drivers send and receive in their own threads.
class CGSMTerminalManager : public CExtInterface, public ITerminalServices
{
public:
    explicit CGSMTerminalManager(GSMTerminalServices services = GSMTerminalServices::Standard());
    ~CGSMTerminalManager() override;

    // 0; 210 when no modem is listed; 203 when a model has no driver; a driver's Init code.
    // A failure leaves the drivers made so far for CleanUp.
    int Init(const QString &eimFileName) override;
    void CleanUp() override;
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    // Each modem's own reader takes its port's bytes as they arrive: nothing to poll.
    void Poll() override {}
    bool NeedsPoll() const override { return false; }
    void CheckMailBox() override {}
    int GetCount() override;
    int GetPendingCount(std::vector<int> &perDevice) override;
    void GetBalance(QString &) override {}

    int GetTerminalQueueCount(int index) override;
    int GetTerminalSignal(int index) override;
    int GetTerminalStatus(int index) override;
    void PauseTerminal(int index) override;
    void ResumeTerminal(int index) override;
    void AddSentCount(const QString &) override {}

    // A new, not yet initialised driver for the model (case ignored), or null when none fits.
    std::unique_ptr<CGSMTerminal> CreateTerminal(const QString &model) const;

private:
    // One modem as EIM.ini lists it.
    struct ListedModem
    {
        int comPort = 0;
        QString imsi;
        QString model;
    };
    // Makes the drivers in order up to the first model without one, and opens them all at once.
    // The first failure in table order (a driver's Init code, then 203 for the missing driver),
    // else 0.
    int OpenTerminals(const QString &eimFileName, const std::vector<ListedModem> &modems);
    void QueueItem(const SMS_ITEM &item);
    void QueueNumbers(const JOB_HEADER &header, const SMS_JOB &job);
    void QueueToRecipients(const JOB_HEADER &header, const RECIPIENT_JOB &job);
    void QueuePersonalised(const JOB_HEADER &header, const RECIPIENT_JOB &job);
    // One item per number and part when the text was cut, else one item for all the numbers.
    void QueueParts(SMS_ITEM item, const QStringList &parts, const QStringList &numbers);
    // Fills the contact's field tags into the text.
    void PersonalizeMessageByUserID(QString &text, long userID) const;
    // Runs f on the driver at index under the table's read lock; false for an empty entry.
    template <typename F> bool WithTerminal(int index, F &&f);

    GSMTerminalServices m_services;
    // Read by every job, poll and count; written only by Init and CleanUp, which take it alone,
    // so a job submitted during shutdown never meets a driver being destroyed.
    std::shared_mutex m_tableLock;
    std::vector<std::unique_ptr<CGSMTerminal>> m_terminals;
    int m_supportPDU = 1;
    std::atomic<int> m_supportConcat{1};
};
