/*
 * Builds each modem family's profile as plain data. WcPdu fills the opening dialogue from the
 * caller's timings and sets the PDU listing of read messages. Standard is WcPdu renamed. IWow3800,
 * Telton and TextMode start from WcPdu with default timings, then replace the opening and the
 * fields where the family differs. Shorten is applied afterwards to scale every duration down.
 */
#include "modemprofile.h"

#include "textmodereplies.h"

using std::chrono::milliseconds;

namespace {

// The commands the families share, each ending in CR.
const QByteArray EchoOff = "ATE0\r";
const QByteArray PduMode = "AT+CMGF=0\r";
const QByteArray TextMode = "AT+CMGF=1\r";
const QByteArray TextHeaderDetails = "AT+CSDH=1\r";
const QByteArray StoreNewMessages = "AT+CNMI=2,1,0,0,0\r";
const QByteArray RouteNewMessages = "AT+CNMI=2,2,0,0,0\r";
const QByteArray ListReadPdu = "AT+CMGL=1\r";
const QByteArray ShowCaller = "AT+CLIP=1\r";
// Each family's opening ends with this listing and a zero pause.
const QByteArray ListUnreadPdu = "AT+CMGL=0\r";
const QByteArray ListUnreadText = "AT+CMGL=\"REC UNREAD\"\r";
const QByteArray ListReadText = "AT+CMGL=\"REC READ\"\r";
const QByteArray CircuitSwitchedSms = "AT+CGSMS=1\r";
const QByteArray OperatorQuery = "AT+COPS?\r";

} // namespace

ModemProfile ModemProfile::WcPdu(const GSMTerminalTimings &timings)
{
    ModemProfile p;
    p.family = QStringLiteral("WcPDU");
    p.timings = timings;
    // Only the indication step has a fallback: a modem that refuses to store new messages is asked
    // to route them instead.
    p.opening = {{EchoOff, timings.afterEchoOff},
                 {PduMode, timings.afterPduMode},
                 {StoreNewMessages, timings.afterIndications, RouteNewMessages},
                 {ShowCaller, timings.afterCallerId},
                 {ListUnreadPdu, milliseconds(0)}};
    p.listRead = ListReadPdu;
    return p;
}

ModemProfile ModemProfile::Standard(const GSMTerminalTimings &timings)
{
    // Same dialogue and timings as WcPdu; only the family name differs.
    ModemProfile p = WcPdu(timings);
    p.family = QStringLiteral("Standard");
    return p;
}

ModemProfile ModemProfile::IWow3800()
{
    // Every field not set below keeps WcPdu's value, including listRead, the periodic chores and
    // the decoder settings.
    ModemProfile p = WcPdu();
    p.family = QStringLiteral("iWOW3800");
    // Fixed pauses that ignore any timings passed in, plus a circuit-switched SMS step before the
    // listing.
    p.opening = {{EchoOff, milliseconds(200)},
                 {PduMode, milliseconds(250)},
                 {StoreNewMessages, milliseconds(250), RouteNewMessages},
                 {ShowCaller, milliseconds(250)},
                 {CircuitSwitchedSms, milliseconds(250)},
                 {ListUnreadPdu, milliseconds(0)}};
    // Only these timing fields are overridden; the rest keep GSMTerminalTimings' defaults.
    p.timings.afterClose = milliseconds(400);
    p.timings.replyTimeout = milliseconds(2000);
    p.timings.afterSignal = milliseconds(0);
    p.timings.inboxPeriod = milliseconds(50);
    p.timings.confirmationWaits = 35;
    p.timings.readsAutoReopenCOM = true;
    p.readSize = 30000;
    p.writing = PartWriting::HeadPauseBody;
    p.partPause = milliseconds(1000);
    p.notice = Notice::WhenShowIncomingAlertIs1;
    p.decoder.blankLineModel = QStringLiteral("iWOW");
    p.decoder.detailedLog = true;
    p.operatorQuery = OperatorQuery;
    p.beforeOperatorQuery = milliseconds(300);
    p.afterOperatorQuery = milliseconds(1000);
    return p;
}

ModemProfile ModemProfile::Telton()
{
    ModemProfile p = WcPdu();
    p.family = QStringLiteral("Telton");
    // No caller-id step, and longer pauses than the other PDU families.
    p.opening = {{EchoOff, milliseconds(800)},
                 {PduMode, milliseconds(1000)},
                 {StoreNewMessages, milliseconds(1000), RouteNewMessages},
                 {ListUnreadPdu, milliseconds(0)}};
    p.timings.confirmationWaits = 35;
    // No deletion and no reopening; the signal on every 21st cycle.
    p.reopenEvery = 0;
    p.deleteEvery = 0;
    p.signalEvery = 21;
    p.writing = PartWriting::HeadPauseBody;
    p.partPause = milliseconds(2000);
    p.personalising = Personalising::EachPart;
    p.remarksTags = true;
    p.decoder.answersCalls = false;
    return p;
}

ModemProfile ModemProfile::TextMode(bool plusPrefix)
{
    // Inside this member the bare name TextMode means the function, so the opening names the mode
    // command as ::TextMode.
    ModemProfile p = WcPdu();
    p.family = QStringLiteral("WcText");
    // The header's details (AT+CSDH=1) give each message's length, so its text is read whole
    // and never as responses. A modem that can store new messages keeps each until it is
    // recorded, as in PDU mode; one that refuses routes them.
    p.opening = {{EchoOff, milliseconds(800)},
                 {::TextMode, milliseconds(1000)},
                 {TextHeaderDetails, milliseconds(0)},
                 {StoreNewMessages, milliseconds(1000), RouteNewMessages},
                 {ShowCaller, milliseconds(300)},
                 {ListUnreadText, milliseconds(0)}};
    p.writing = PartWriting::TextAfterPrompt;
    p.partPause = milliseconds(2000);
    p.personalising = Personalising::EachPart;
    // With splits off, Prepare sends the text as one part in the coding it was queued with.
    p.splits = false;
    p.listRead = ListReadText;
    p.decoder.textMode = true;
    p.decoder.plusPrefix = plusPrefix;
    // Without a set chosen a modem reads the bytes in its own (often IRA, 7-bit): accented
    // letters would go out garbled.
    p.characterSets = {vexa::modem::Latin1Set, vexa::modem::IraSet};
    return p;
}

void ModemProfile::Shorten(int divisor)
{
    // Integer division truncates: a 250 ms pause with divisor 4 becomes 62 ms.
    const auto cut = [divisor](milliseconds &d) { d /= divisor; };
    for (Step &step : opening)
        cut(step.pause);
    GSMTerminalTimings &t = timings;
    // Only durations are divided; counts such as confirmationWaits, readSize and the every-n-th
    // cycle fields keep their values.
    for (milliseconds *d :
         {&t.afterEchoOff, &t.afterPduMode, &t.afterIndications, &t.afterCallerId, &t.afterClose,
          &t.afterHangUp, &t.replyTimeout, &t.afterSignal, &t.confirmationWait, &t.afterSend,
          &t.inboxPeriod, &t.outboxPeriod, &partPause, &beforeOperatorQuery, &afterOperatorQuery})
        cut(*d);
    // Each reopen interval is shortened in turn, whatever the list's length.
    for (milliseconds &d : t.reopenIntervals)
        cut(d);
}
