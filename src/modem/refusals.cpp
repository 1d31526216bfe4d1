/*
 * Decides whether a modem's refusal of a command is permanent or worth trying again, and turns a
 * final result into readable text. Two lists of +CMS and +CME codes give each code's meaning.
 * Their permanent codes seed the shared Standard table, which With can adjust by returning a
 * changed copy. Classify answers Temporary for anything its maps do not hold. RetryDelay and
 * TemporaryRetries give the wait before each new try and how many tries a temporary refusal gets.
 */
#include "refusals.h"

namespace vexa::modem {

namespace {

// One listed code with its text and its class.
struct Code
{
    int code;
    const char *meaning;
    Refusal refusal;
};

// Short aliases that keep the code lists below readable.
constexpr Refusal Permanent = Refusal::Permanent;
constexpr Refusal Temporary = Refusal::Temporary;

// +CMS ERROR codes: the permanent ones no later try can mend; the temporary ones are listed for
// their meaning only (a code not listed counts as temporary as well).
constexpr Code CmsCodes[] = {
    {1, "unassigned (unallocated) number", Permanent},
    {8, "operator determined barring", Permanent},
    {10, "call barred", Permanent},
    {21, "short message transfer rejected", Permanent},
    {27, "destination out of service", Temporary},
    {28, "unidentified subscriber", Permanent},
    {29, "facility rejected", Permanent},
    {30, "unknown subscriber", Permanent},
    {38, "network out of order", Temporary},
    {41, "temporary failure", Temporary},
    {42, "congestion", Temporary},
    {47, "resources unavailable, unspecified", Temporary},
    {50, "requested facility not subscribed", Permanent},
    {69, "requested facility not implemented", Permanent},
    {81, "invalid short message transfer reference value", Temporary},
    {95, "invalid message, unspecified", Permanent},
    {96, "invalid mandatory information", Permanent},
    {97, "message type non-existent or not implemented", Permanent},
    {98, "message not compatible with short message protocol state", Temporary},
    {99, "information element non-existent or not implemented", Permanent},
    {111, "protocol error, unspecified", Temporary},
    {127, "interworking, unspecified", Temporary},
    {128, "telematic interworking not supported", Permanent},
    {129, "short message type 0 not supported", Permanent},
    {130, "cannot replace short message", Permanent},
    {143, "unspecified TP-PID error", Permanent},
    {144, "data coding scheme (alphabet) not supported", Permanent},
    {145, "message class not supported", Permanent},
    {159, "unspecified TP-DCS error", Permanent},
    {160, "command cannot be actioned", Permanent},
    {161, "command unsupported", Permanent},
    {175, "unspecified TP-Command error", Permanent},
    {176, "TPDU not supported", Permanent},
    {192, "SC busy", Temporary},
    {193, "no SC subscription", Permanent},
    {194, "SC system failure", Temporary},
    {195, "invalid SME address", Permanent},
    {196, "destination SME barred", Permanent},
    {197, "rejected: duplicate SM (the first copy was taken)", Permanent},
    {198, "TP-VPF not supported", Permanent},
    {199, "TP-VP not supported", Permanent},
    {300, "ME failure", Temporary},
    {301, "SMS service of ME reserved", Temporary},
    {302, "operation not allowed", Temporary},
    {303, "operation not supported", Permanent},
    {304, "invalid PDU mode parameter", Permanent},
    {305, "invalid text mode parameter", Permanent},
    {310, "SIM not inserted", Temporary},
    {311, "SIM PIN required", Temporary},
    {313, "SIM failure", Temporary},
    {314, "SIM busy", Temporary},
    {320, "memory failure", Temporary},
    {322, "memory full", Temporary},
    {330, "SMSC address unknown", Temporary},
    {331, "no network service", Temporary},
    {332, "network timeout", Temporary},
    {500, "unknown error", Temporary},
};

// +CME ERROR codes: those about the command itself rather than the modem's state are permanent.
constexpr Code CmeCodes[] = {
    {3, "operation not allowed", Temporary},
    {4, "operation not supported", Permanent},
    {10, "SIM not inserted", Temporary},
    {11, "SIM PIN required", Temporary},
    {13, "SIM failure", Temporary},
    {14, "SIM busy", Temporary},
    {24, "text string too long", Permanent},
    {25, "invalid characters in text string", Permanent},
    {26, "dial string too long", Permanent},
    {27, "invalid characters in dial string", Permanent},
    {30, "no network service", Temporary},
    {31, "network timeout", Temporary},
    {100, "unknown", Temporary},
};

// Only permanent codes go into the maps, because Classify already answers Temporary for a missing
// code; the temporary entries serve RefusalReason alone. Each With returns a new copy, which is
// assigned back.
RefusalTable MakeStandard()
{
    RefusalTable table;
    for (const Code &entry : CmsCodes)
        if (entry.refusal == Permanent)
            table = table.With(FinalResult::CmsError, entry.code, Permanent);
    for (const Code &entry : CmeCodes)
        if (entry.refusal == Permanent)
            table = table.With(FinalResult::CmeError, entry.code, Permanent);
    return table;
}

// A linear search that gives nullptr for an unlisted code, so RefusalReason then shows the bare
// line.
template <size_t N> const char *MeaningIn(const Code (&codes)[N], int code)
{
    for (const Code &entry : codes)
        if (entry.code == code)
            return entry.meaning;
    return nullptr;
}

} // namespace

const RefusalTable &RefusalTable::Standard()
{
    // The function-local static is built once, on the first call, and C++ makes that first
    // initialisation thread-safe.
    static const RefusalTable table = MakeStandard();
    return table;
}

// A kind other than CmsError or CmeError leaves the copy unchanged. A later With for the same code
// overwrites the earlier one, so a caller can turn a standard permanent code back to temporary.
RefusalTable RefusalTable::With(FinalResult::Kind kind, int code, Refusal refusal) const
{
    RefusalTable copy = *this;
    if (kind == FinalResult::CmsError)
        copy.m_cms[code] = refusal;
    else if (kind == FinalResult::CmeError)
        copy.m_cme[code] = refusal;
    return copy;
}

// Ok and plain Error select no map. For example, +CMS 28 gives Permanent, +CMS 42 is not in the
// map and gives Temporary, and +CME 4 gives Permanent.
Refusal RefusalTable::Classify(const FinalResult &final) const
{
    const std::map<int, Refusal> *codes = final.kind == FinalResult::CmsError   ? &m_cms
                                          : final.kind == FinalResult::CmeError ? &m_cme
                                                                                : nullptr;
    if (codes) {
        const auto found = codes->find(final.code);
        if (found != codes->end())
            return found->second;
    }
    return Refusal::Temporary; // a plain ERROR says nothing about why
}

// Rebuilds the final line as the modem printed it, e.g. CmsError with code 330 gives "+CMS ERROR:
// 330".
QString FinalLine(const FinalResult &final)
{
    switch (final.kind) {
    case FinalResult::CmsError:
        return QStringLiteral("+CMS ERROR: %1").arg(final.code);
    case FinalResult::CmeError:
        return QStringLiteral("+CME ERROR: %1").arg(final.code);
    case FinalResult::Error:
        return QStringLiteral("ERROR");
    case FinalResult::Ok:
        // Ok leaves the switch and reaches the return below, as does any kind value not named in a
        // case.
        break;
    }
    return QStringLiteral("OK");
}

// For example, CmsError 42 gives "+CMS ERROR: 42 (congestion)", an unlisted code 999 gives just
// "+CMS ERROR: 999", and Ok gives "OK".
QString RefusalReason(const FinalResult &final)
{
    const char *meaning = final.kind == FinalResult::CmsError   ? MeaningIn(CmsCodes, final.code)
                          : final.kind == FinalResult::CmeError ? MeaningIn(CmeCodes, final.code)
                          : final.kind == FinalResult::Error    ? "refused, no reason given"
                                                                : nullptr;
    const QString line = FinalLine(final);
    return meaning ? QStringLiteral("%1 (%2)").arg(line, QLatin1String(meaning)) : line;
}

// Counting tries from 1: the first waits 30 s, the second 2 min, and the third or any later one 10
// min. Zero or a negative count also falls to 10 min.
std::chrono::seconds RetryDelay(int retry)
{
    using namespace std::chrono_literals;
    switch (retry) {
    case 1:
        return 30s;
    case 2:
        return 2min;
    default:
        return 10min;
    }
}

// At least three tries: 1 gives 3, and 5 gives 5.
int TemporaryRetries(int numOfRetry)
{
    return numOfRetry > 3 ? numOfRetry : 3;
}

} // namespace vexa::modem
