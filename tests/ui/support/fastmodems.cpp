/*
 * Starts from the program's own terminal services and shortens the AT-dialogue pauses, poll
 * periods and reply timeout to tens or hundreds of milliseconds. Every other setting is kept.
 */
#include "fastmodems.h"

#include "app/programterminalservices.h"

using namespace std::chrono_literals;

namespace vexa::test {

GSMTerminalServices FastTerminalServices()
{
    GSMTerminalServices services = ProgramTerminalServices();
    GSMTerminalTimings &t = services.timings;
    t.afterEchoOff = t.afterPduMode = t.afterIndications = t.afterCallerId = 20ms;
    t.afterClose = t.afterHangUp = t.afterSend = 10ms;
    t.replyTimeout = t.afterSignal = 200ms;
    t.inboxPeriod = t.outboxPeriod = 20ms;
    return services;
}

} // namespace vexa::test
