#include "smsarrivals.h"

namespace vexa::ui {

SmsArrivals &SmsArrivals::Instance()
{
    static SmsArrivals arrivals;
    return arrivals;
}

} // namespace vexa::ui
