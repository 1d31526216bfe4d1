/*
 * Gives the one SmsTraffic object that every window connects to, created on first use.
 */
#include "smstraffic.h"

namespace vexa::ui {

SmsTraffic &SmsTraffic::Instance()
{
    static SmsTraffic traffic;
    return traffic;
}

} // namespace vexa::ui
