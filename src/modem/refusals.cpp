#include "refusals.h"

namespace vexa::modem {

namespace {

RefusalTable MakeStandard()
{
    RefusalTable table;
    // +CMS ERROR codes that no later try can mend.
    for (const int code : {
             1,   // unassigned (unallocated) number
             8,   // operator determined barring
             10,  // call barred
             21,  // short message transfer rejected
             28,  // unidentified subscriber
             29,  // facility rejected
             30,  // unknown subscriber
             50,  // requested facility not subscribed
             69,  // requested facility not implemented
             95,  // invalid message, unspecified
             96,  // invalid mandatory information
             97,  // message type non-existent or not implemented
             99,  // information element non-existent or not implemented
             128, // telematic interworking not supported
             129, // short message type 0 not supported
             130, // cannot replace short message
             143, // unspecified TP-PID error
             144, // data coding scheme (alphabet) not supported
             145, // message class not supported
             159, // unspecified TP-DCS error
             160, // command cannot be actioned
             161, // command unsupported
             175, // unspecified TP-Command error
             176, // TPDU not supported
             193, // no SC subscription
             195, // invalid SME address
             196, // destination SME barred
             197, // rejected: duplicate SM (the first copy was taken)
             198, // TP-VPF not supported
             199, // TP-VP not supported
             303, // operation not supported
             304, // invalid PDU mode parameter
             305, // invalid text mode parameter
         })
        table = table.With(FinalResult::CmsError, code, Refusal::Permanent);
    // +CME ERROR codes about the command itself rather than the modem's state.
    for (const int code : {
             4,  // operation not supported
             24, // text string too long
             25, // invalid characters in text string
             26, // dial string too long
             27, // invalid characters in dial string
         })
        table = table.With(FinalResult::CmeError, code, Refusal::Permanent);
    return table;
}

} // namespace

const RefusalTable &RefusalTable::Standard()
{
    static const RefusalTable table = MakeStandard();
    return table;
}

RefusalTable RefusalTable::With(FinalResult::Kind kind, int code, Refusal refusal) const
{
    RefusalTable copy = *this;
    if (kind == FinalResult::CmsError)
        copy.m_cms[code] = refusal;
    else if (kind == FinalResult::CmeError)
        copy.m_cme[code] = refusal;
    return copy;
}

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

int TemporaryRetries(int numOfRetry)
{
    return numOfRetry > 3 ? numOfRetry : 3;
}

} // namespace vexa::modem
