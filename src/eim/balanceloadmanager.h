#pragma once

#include "permonthquotaterminal.h"
#include "platform/workerthread.h"
#include "siminfoitem.h"
#include "terminalitem.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

// Shares the numbers of a job over several modems by each SIM's setting (a number range, or a
// quota of messages a month or a day, or nothing), and counts what every SIM sent each day. The
// settings live in [BalanceLoad], the counts in [SIMInfo]; a thread of its own saves the counts
// that changed every 30 seconds, and Stop saves what is left.
//
// Lock order: the global database lock, then the terminal list's, then the counts'.
class CBalanceLoadManager
{
public:
    static constexpr int DatabaseError = 221;
    static constexpr std::chrono::milliseconds SavePeriod{30000};

    // How busy a modem is when a job is shared: the SMS waiting for it, and whether it can send
    // now (not paused, not being reopened).
    struct TerminalLoad
    {
        int waiting = 0;
        bool working = true;
    };
    // The load of the modem with that index; called under the terminal list's lock, so it may
    // take only locks of its own (a modem's outbox lock).
    using LoadOf = std::function<TerminalLoad(int terminalIndex)>;

    CBalanceLoadManager();
    ~CBalanceLoadManager(); // stops the save thread
    CBalanceLoadManager(const CBalanceLoadManager &) = delete;
    CBalanceLoadManager &operator=(const CBalanceLoadManager &) = delete;

    // One entry for a modem as it is opened (index order), with no scheme until Init reads its
    // setting.
    void AddTerminal(int terminalIndex, const QString &imsi);
    // Creates the two tables when missing, loads the current month's counts and the settings of
    // the registered SIMs, and starts the save thread. 0 or 221.
    int Init();
    // Ends the save thread (joined) after it saved every count not yet written.
    void Stop();

    // The setting of the modem with that index; out unchanged when there is none.
    void GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int terminalIndex) const;
    // Stores a SIM's setting (also for a SIM no modem has) and gives it to the modem with that
    // IMSI. 0, or 221 when it could not be stored (nothing changes then).
    int UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting);
    // One message sent by the SIM today (the injected clock's date).
    void AddSentCount(const QString &imsi);
    // Takes from numbers the ones a modem is chosen for, in four phases (ranges, daily quotas,
    // monthly quotas, the rest spread evenly), appending one batch per share to out; numbers no
    // modem takes stay in numbers. The rest goes to the working modems, the least busy first (by
    // loadOf; without it every modem counts as idle and working). Returns 0.
    int DistributeRecipients(QStringList &numbers, std::vector<CTerminalItem> &out,
                             const LoadOf &loadOf = {}) const;

    // Writes every count that changed since it was last written, of any day. False when the
    // database refused it (the counts stay to be written by the next save).
    bool SaveCounts();
    std::vector<CSimInfoItem> GetCounts() const;

    // Whether the number's last digits fall inside one of the ranges ("low-high;low-high").
    // A range compares the last N characters of the number, N the longer bound's length; they
    // must all be digits and lie numerically between the bounds, which must be digits too.
    static bool NumberInRange(const QString &number, const QString &numberRange);

private:
    struct Count
    {
        CSimInfoItem item;
        bool dirty = false; // changed since it was last written
    };

    int LoadCounts();
    int LoadSettings();
    // Under the count lock: what the SIM may still send today or this month (never below 0).
    int RemainingDailyQuota(const QString &imsi, int maxQuota) const;
    int RemainingMonthlyQuota(const QString &imsi, int maxQuota) const;

    mutable std::mutex m_terminalLock;
    std::vector<CPerMonthQuotaTerminal> m_terminals;
    mutable std::mutex m_countLock;
    std::vector<Count> m_counts;
    std::atomic<bool> m_saveFailing{false}; // the last save failed and its error was shown
    vexa::platform::WorkerThread m_saveThread;
};
