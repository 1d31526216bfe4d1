/*
 * Stamps a new or reset vote with the current clock time.
 */
#include "campaignresult.h"

#include "platform/clock.h"

CCampaignResult::CCampaignResult() : Time(vexa::platform::Clock::Now()) {}

void CCampaignResult::Reset()
{
    *this = CCampaignResult();
}
