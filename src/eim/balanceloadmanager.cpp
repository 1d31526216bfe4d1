/*
 * Keeps per-SIM quota settings and per-day sent counts, and splits a list of recipient numbers
 * into batches, one per modem, according to those settings. Init loads this month's counts and
 * then the stored settings; settings attach only to SIMs already registered through AddTerminal,
 * so those calls must come first. Init then starts a thread that saves changed counts every
 * SavePeriod and once more when it exits. AddSentCount raises counts in memory and marks them
 * dirty, and SaveCounts writes only dirty counts. m_terminalLock guards the terminals and
 * m_countLock guards the counts; DistributeRecipients takes the terminal lock before the count
 * lock, and the database lock is never taken while either member lock is held.
 */
#include "balanceloadmanager.h"

#include "balanceloadset.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "siminfoset.h"

#include <algorithm>

using vexa::platform::Database;

namespace {

void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, text);
}

// IMSIs are matched without regard to case everywhere in this file.
bool SameSIM(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool AllDigits(QStringView text)
{
    // Empty text does not count as digits, so a range piece such as "-5" or "5-" is skipped.
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Moves the first `count` numbers into a batch for the modem; nothing when count is 0.
void Take(QStringList &numbers, qsizetype count, int terminalIndex, std::vector<CTerminalItem> &out)
{
    // The count is clamped to the list size: a count of 10 with 4 numbers moves all 4 in one
    // batch.
    count = std::min(count, numbers.size());
    if (count <= 0)
        return;
    out.push_back({terminalIndex, numbers.mid(0, count)});
    numbers.remove(0, count);
}

} // namespace

CBalanceLoadManager::CBalanceLoadManager() = default;

CBalanceLoadManager::~CBalanceLoadManager()
{
    Stop();
}

void CBalanceLoadManager::AddTerminal(int terminalIndex, const QString &imsi)
{
    std::lock_guard lock(m_terminalLock);
    CPerMonthQuotaTerminal entry;
    entry.TerminalIndex = terminalIndex;
    entry.IMSI = imsi;
    m_terminals.push_back(entry);
}

int CBalanceLoadManager::Init()
{
    // Counts are loaded before settings; if either fails, DatabaseError is returned and no save
    // thread is started.
    if (const int code = LoadCounts())
        return code;
    if (const int code = LoadSettings())
        return code;
    // The first callback runs every SavePeriod; the second runs once when the thread ends.
    m_saveThread.Start(
        QStringLiteral("BalanceLoad"), SavePeriod, [this] { SaveCounts(); },
        [this] {
            // Counts made since the last pass (at shutdown, or late in a day) are not lost.
            SaveCounts();
            Log(CDebugTool::Note, QStringLiteral("BalanceLoadManager Thread exited"));
        });
    return 0;
}

void CBalanceLoadManager::Stop()
{
    m_saveThread.Stop();
}

int CBalanceLoadManager::LoadCounts()
{
    const QDate today = vexa::platform::Clock::Now().date();
    std::vector<CSimInfoItem> rows;
    QString error;
    {
        // The database lock is held only for the read and is released before m_countLock is taken.
        const auto dbLock = CResourceHandler::GetInstance()->LockDatabase();
        const CSIMInfoSet set(Database::MainSource);
        if (!set.EnsureTable(error) || !set.ReadMonth(today.year(), today.month(), rows, error)) {
            Log(CDebugTool::Critical,
                QStringLiteral("Balance load counts cannot be read: %1").arg(error));
            return DatabaseError;
        }
    }
    std::lock_guard lock(m_countLock);
    // Replaces every count, dirty ones included; counts read from the table start clean because
    // the table already holds them.
    m_counts.clear();
    for (const CSimInfoItem &row : rows) {
        // Rows of one SIM and day are one count (the highest), whatever a table of another
        // program holds.
        const auto same = std::find_if(m_counts.begin(), m_counts.end(), [&](const Count &c) {
            // Comparing Day alone is enough because ReadMonth returns rows of this month only: two
            // rows for one SIM on day 5 with counts 7 and 9 become a single count of 9.
            return SameSIM(c.item.IMSI, row.IMSI) && c.item.Day == row.Day;
        });
        if (same == m_counts.end())
            m_counts.push_back({row, false});
        else
            same->item.MsgCount = std::max(same->item.MsgCount, row.MsgCount);
    }
    return 0;
}

int CBalanceLoadManager::LoadSettings()
{
    std::vector<CPerMonthQuotaTerminal> rows;
    QString error;
    const auto dbLock = CResourceHandler::GetInstance()->LockDatabase();
    const CBalanceLoadSet set(Database::MainSource);
    if (!set.EnsureTable(error) || !set.ReadAll(rows, error)) {
        Log(CDebugTool::Critical,
            QStringLiteral("Balance load settings cannot be read: %1").arg(error));
        return DatabaseError;
    }
    std::lock_guard lock(m_terminalLock);
    // Stored rows for SIMs with no terminal are skipped, and terminals without a row keep their
    // defaults; when two terminals share an IMSI, only the first gets the setting.
    for (const CPerMonthQuotaTerminal &row : rows) {
        const auto entry = std::find_if(m_terminals.begin(), m_terminals.end(),
                                        [&](const auto &t) { return SameSIM(t.IMSI, row.IMSI); });
        if (entry == m_terminals.end())
            continue;
        entry->Scheme = row.Scheme;
        entry->QuotaBasedType = row.QuotaBasedType;
        entry->NumberRange = row.NumberRange;
        entry->MaxQuota = row.MaxQuota;
    }
    return 0;
}

void CBalanceLoadManager::GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int terminalIndex) const
{
    std::lock_guard lock(m_terminalLock);
    // `out` is left untouched when no terminal has this index.
    for (const CPerMonthQuotaTerminal &entry : m_terminals) {
        if (entry.TerminalIndex != terminalIndex)
            continue;
        out.IMSI = entry.IMSI;
        out.Scheme = entry.Scheme;
        out.QuotaBasedType = entry.QuotaBasedType;
        out.NumberRange = entry.NumberRange;
        out.MaxQuota = entry.MaxQuota;
        return;
    }
}

int CBalanceLoadManager::UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting)
{
    const auto dbLock = CResourceHandler::GetInstance()->LockDatabase();
    QString error;
    const CBalanceLoadSet set(Database::MainSource);
    // The store happens first, so a failure changes nothing in memory. A setting for an IMSI with
    // no terminal is stored but changes no entry.
    if (!set.EnsureTable(error) || !set.Store(setting, error)) {
        Log(CDebugTool::Attention, QStringLiteral("Balance load setting of SIM %1 not stored: %2")
                                       .arg(setting.IMSI, error));
        return DatabaseError;
    }
    std::lock_guard lock(m_terminalLock);
    const auto entry = std::find_if(m_terminals.begin(), m_terminals.end(),
                                    [&](const auto &t) { return SameSIM(t.IMSI, setting.IMSI); });
    if (entry != m_terminals.end()) {
        entry->Scheme = setting.Scheme;
        entry->QuotaBasedType = setting.QuotaBasedType;
        entry->NumberRange = setting.NumberRange;
        entry->MaxQuota = setting.MaxQuota;
    }
    return 0;
}

void CBalanceLoadManager::AddSentCount(const QString &imsi)
{
    const QDate today = vexa::platform::Clock::Now().date();
    std::lock_guard lock(m_countLock);
    // A count is one row per SIM and calendar day; the first message of a day starts a new dirty
    // count of 1.
    for (Count &count : m_counts) {
        const CSimInfoItem &item = count.item;
        if (SameSIM(item.IMSI, imsi) && item.Year == today.year() && item.Month == today.month()
            && item.Day == today.day()) {
            ++count.item.MsgCount;
            count.dirty = true;
            return;
        }
    }
    m_counts.push_back({{imsi, 1, today.day(), today.month(), today.year()}, true});
}

std::vector<CSimInfoItem> CBalanceLoadManager::GetCounts() const
{
    std::lock_guard lock(m_countLock);
    std::vector<CSimInfoItem> items;
    for (const Count &count : m_counts)
        items.push_back(count.item);
    return items;
}

bool CBalanceLoadManager::SaveCounts()
{
    // Dirty counts are copied under the lock and written without it, so AddSentCount callers are
    // not held up by the database.
    std::vector<CSimInfoItem> changed;
    {
        std::lock_guard lock(m_countLock);
        for (const Count &count : m_counts)
            if (count.dirty)
                changed.push_back(count.item);
    }
    if (changed.empty())
        return true;
    QString error;
    const auto dbLock = CResourceHandler::GetInstance()->LockDatabase();
    const CSIMInfoSet set(Database::MainSource);
    // The counts stay dirty, so the next pass writes them again.
    if (!set.Store(changed, error)) {
        Log(CDebugTool::Attention,
            QStringLiteral("Balance load counts not saved, tried again in 30 s: %1").arg(error));
        // Shown once while the database stays unreachable, not every 30 seconds.
        if (!m_saveFailing.exchange(true))
            vexa::platform::Notifier::Post(error, QStringLiteral("Vexa"),
                                           vexa::platform::NoticeKind::Error);
        return false;
    }
    // Reset so that the first failure after a success shows a notice again.
    m_saveFailing = false;
    std::lock_guard lock(m_countLock);
    for (Count &count : m_counts) {
        // A count that grew while it was being written stays to be written again.
        const bool written = std::any_of(changed.begin(), changed.end(), [&](const auto &item) {
            return SameSIM(item.IMSI, count.item.IMSI) && item.Day == count.item.Day
                   && item.Month == count.item.Month && item.Year == count.item.Year
                   && item.MsgCount == count.item.MsgCount;
        });
        if (written)
            count.dirty = false;
    }
    return true;
}

// The caller must hold m_countLock, as DistributeRecipients does. Only today's count is used: a
// maxQuota of 100 with 120 sent gives 0, never a negative number.
int CBalanceLoadManager::RemainingDailyQuota(const QString &imsi, int maxQuota) const
{
    const QDate today = vexa::platform::Clock::Now().date();
    int sent = 0;
    for (const Count &count : m_counts) {
        const CSimInfoItem &item = count.item;
        if (SameSIM(item.IMSI, imsi) && item.Year == today.year() && item.Month == today.month()
            && item.Day == today.day()) {
            sent = item.MsgCount;
            break;
        }
    }
    return std::max(0, maxQuota - sent);
}

// Sums every day of the current month; the caller must hold m_countLock.
int CBalanceLoadManager::RemainingMonthlyQuota(const QString &imsi, int maxQuota) const
{
    const QDate today = vexa::platform::Clock::Now().date();
    int sent = 0;
    for (const Count &count : m_counts) {
        const CSimInfoItem &item = count.item;
        if (SameSIM(item.IMSI, imsi) && item.Year == today.year() && item.Month == today.month())
            sent += item.MsgCount;
    }
    return std::max(0, maxQuota - sent);
}

// numberRange is a ';'-separated list of "low-high" digit pieces, and malformed pieces are
// skipped. The last n digits of the number are compared, n being the longer bound. For "100-250"
// and "+44123456215": n is 3, the tail "215" lies between "100" and "250", so the result is true.
// For "5-20", the bounds are padded to "05" and "20".
bool CBalanceLoadManager::NumberInRange(const QString &number, const QString &numberRange)
{
    for (const QString &piece : numberRange.split(';')) {
        const qsizetype dash = piece.indexOf('-');
        if (dash < 0)
            continue;
        const QString low = piece.left(dash);
        const QString high = piece.mid(dash + 1);
        if (!AllDigits(low) || !AllDigits(high))
            continue;
        const qsizetype n = std::max(low.size(), high.size());
        if (number.size() < n)
            continue;
        const QString tail = number.right(n);
        if (!AllDigits(tail))
            continue;
        // Equal lengths of digits compare as numbers when compared as texts.
        const QString from = low.rightJustified(n, '0');
        const QString to = high.rightJustified(n, '0');
        if (tail >= from && tail <= to)
            return true;
    }
    return false;
}

// Runs four phases in order, each on the numbers the earlier ones left; every number given out is
// removed from `numbers`. The terminal lock is held for the whole call, and the return value is
// always 0.
int CBalanceLoadManager::DistributeRecipients(QStringList &numbers, std::vector<CTerminalItem> &out,
                                              const LoadOf &loadOf) const
{
    using T = CPerMonthQuotaTerminal;
    std::lock_guard lock(m_terminalLock);

    // 1. Number ranges: each range SIM takes the numbers it serves.
    int others = 0;
    for (const T &entry : m_terminals) {
        if (entry.Scheme != T::NumberRangeScheme) {
            ++others;
            continue;
        }
        if (numbers.isEmpty())
            continue;
        CTerminalItem batch{entry.TerminalIndex, {}};
        // i moves on only when the number stays, since takeAt shifts the rest down. A number that
        // fits several ranges goes to the first range terminal in list order.
        for (qsizetype i = 0; i < numbers.size();) {
            if (NumberInRange(numbers[i], entry.NumberRange))
                batch.Numbers.append(numbers.takeAt(i));
            else
                ++i;
        }
        if (!batch.Numbers.isEmpty())
            out.push_back(std::move(batch));
    }

    // 2. Daily quotas, in list order: a SIM that can take all the rest ends the phase.
    for (const T &entry : m_terminals) {
        if (numbers.isEmpty())
            break;
        if (entry.Scheme != T::QuotaScheme || entry.QuotaBasedType != T::PerDay)
            continue;
        int left = 0;
        {
            std::lock_guard counts(m_countLock);
            // With 10 numbers, a SIM with 4 left takes 4 and the next SIM with 20 left takes the
            // other 6, which ends the phase; a SIM with 0 left gets no batch.
            left = RemainingDailyQuota(entry.IMSI, entry.MaxQuota);
        }
        if (left >= numbers.size()) {
            Take(numbers, numbers.size(), entry.TerminalIndex, out);
            break;
        }
        Take(numbers, left, entry.TerminalIndex, out);
    }

    // 3. Monthly quotas.
    if (!numbers.isEmpty()) {
        std::vector<std::pair<int, int>> quotas; // terminal index, what it may still send
        {
            std::lock_guard counts(m_countLock);
            for (const T &entry : m_terminals) {
                if (entry.Scheme != T::QuotaScheme || entry.QuotaBasedType != T::PerMonth)
                    continue;
                const int left = RemainingMonthlyQuota(entry.IMSI, entry.MaxQuota);
                if (left > 0)
                    quotas.emplace_back(entry.TerminalIndex, left);
            }
        }
        qint64 total = 0;
        int smallest = 100000;
        for (const auto &[index, left] : quotas) {
            total += left;
            smallest = std::min(smallest, left);
        }
        const qsizetype waiting = numbers.size();
        // When no monthly SIM has quota left, the numbers pass on to phase 4.
        if (quotas.empty()) {
        } else if (total < waiting) {
            // Not enough quota in all: each takes its whole quota.
            for (const auto &[index, left] : quotas)
                Take(numbers, left, index, out);
        } else if (smallest < waiting) {
            // Enough in all, but not on every SIM: the SIMs with least left are filled first.
            std::stable_sort(quotas.begin(), quotas.end(),
                             [](const auto &a, const auto &b) { return a.second < b.second; });
            for (const auto &[index, left] : quotas) {
                if (numbers.isEmpty())
                    break;
                Take(numbers, left, index, out);
            }
        } else {
            // Every SIM could take them all: an even split.
            const qsizetype share
                = (waiting + qsizetype(quotas.size()) - 1) / qsizetype(quotas.size());
            for (size_t i = 0; i < quotas.size(); ++i)
                Take(numbers, i + 1 < quotas.size() ? share : numbers.size(), quotas[i].first, out);
        }
    }

    // 4. The rest, spread evenly over the SIMs without a range, quotas not consulted. The least
    // busy modems come first (equals in list order), so a job with fewer numbers than modems goes
    // to idle ones; a modem that cannot send now gets nothing while another can.
    if (!numbers.isEmpty() && others > 0) {
        struct Candidate
        {
            int terminalIndex;
            TerminalLoad load;
        };
        std::vector<Candidate> candidates;
        for (const T &entry : m_terminals)
            if (entry.Scheme != T::NumberRangeScheme)
                candidates.push_back(
                    {entry.TerminalIndex, loadOf ? loadOf(entry.TerminalIndex) : TerminalLoad{}});
        // With none working, the numbers wait at all of them for the first that comes back.
        if (std::any_of(candidates.begin(), candidates.end(),
                        [](const Candidate &c) { return c.load.working; }))
            std::erase_if(candidates, [](const Candidate &c) { return !c.load.working; });
        // stable_sort keeps list order among candidates with equal waiting.
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
            return a.load.waiting < b.load.waiting;
        });
        const qsizetype count = qsizetype(candidates.size());
        // 7 numbers over 3 candidates give a share of 3 and batches of 3, 3 and 1; 2 numbers give
        // 1, 1 and an empty last Take, which adds no batch.
        const qsizetype share = (numbers.size() + count - 1) / count;
        for (qsizetype i = 0; i < count; ++i)
            Take(numbers, i + 1 < count ? share : numbers.size(),
                 candidates[size_t(i)].terminalIndex, out);
    }
    // Numbers remain in `numbers` only when every terminal uses a number range, or there are no
    // terminals.
    return 0;
}
