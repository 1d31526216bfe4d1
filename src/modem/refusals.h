#pragma once

#include "atreplies.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <map>

namespace vexa::modem {

// Whether a refused send may succeed when tried again later.
enum class Refusal
{
    Permanent, // the number, the message or the subscription is at fault: trying again cannot help
    Temporary  // the network, the SIM or the modem is busy or away: tried again later
};

// How a modem family's refusals of a send are sorted, by the final result it answered. The
// standard table follows 3GPP TS 27.005 (+CMS ERROR: the network's RP-causes of TS 24.011 below
// 128, the service centre's TP-FCS of TS 23.040 from 128, the modem's own from 300) and TS 27.007
// (+CME ERROR:). A family whose modem uses a code otherwise adds its own entries. A code the table
// does not name counts as temporary: it is retried, but only as often as any temporary refusal.
class RefusalTable
{
public:
    static const RefusalTable &Standard();

    Refusal Classify(const FinalResult &final) const;
    // The table with one entry set (for a family's own codes).
    RefusalTable With(FinalResult::Kind kind, int code, Refusal refusal) const;

private:
    std::map<int, Refusal> m_cms;
    std::map<int, Refusal> m_cme;
};

// The modem's final line as it answered: "+CMS ERROR: 21", "+CME ERROR: 4", "ERROR", "OK".
QString FinalLine(const FinalResult &final);
// The final line with its meaning in words, the reason a refused send's row gives:
// "+CMS ERROR: 21 (short message transfer rejected)"; the line alone for a code without one.
QString RefusalReason(const FinalResult &final);

// When a temporarily refused send is tried again: the retry-th retry (from 1) after 30 s, 2 min
// and 10 min, then every 10 min.
std::chrono::seconds RetryDelay(int retry);

// How many times a temporarily refused part is tried again: NumOfRetry, but never fewer than the
// three of the schedule, so a busy network never costs a message within seconds.
int TemporaryRetries(int numOfRetry);

} // namespace vexa::modem
