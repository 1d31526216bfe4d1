/*
 * Stamps each newly constructed reply with the clock's current time.
 */
#include "apptresponseitem.h"

#include "platform/clock.h"

CApptResponseItem::CApptResponseItem() : RcvDate(vexa::platform::Clock::Now()) {}
