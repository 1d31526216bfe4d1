/*
 * Turns a "RAIL start,destination" SMS into a journey-planner request and the parsed departures
 * into a reply. Prepare, which may block on the network, splits the message, checks both names
 * against the sorted station list, and either words a not-found reply or fetches the planner page
 * into a Plan. ExecutePrepared, on the loop thread, hands that page to the parser member and sends
 * its reply. Execute chains the two with a cancel nothing triggers. The query helpers are static
 * and build the request from the clock's current time.
 */
#include "actionmetrolan.h"

#include "actionfiles.h"
#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "platform/clock.h"
#include "platform/datafolder.h"
#include "replyjob.h"

#include <algorithm>

namespace {

void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, QStringLiteral("Metrolan: ") + text);
}

// The minute in the planner's steps of five: 0-2 as 0, 51-59 as 55, the rest up to the next
// multiple of five.
int MinuteStep(int minute)
{
    // Worked values: 7 gives (7+4)/5*5 = 10, 10 gives 14/5*5 = 10, 50 stays 50; 51 and above stop
    // at 55 so the minute never reaches 60.
    if (minute <= 2)
        return 0;
    if (minute >= 51)
        return 55;
    return (minute + 4) / 5 * 5;
}

QString SuggestionText(const QStringList &names)
{
    QString text;
    // Each name is followed by a comma and the last by a full stop: A, B, C give "A,B,C."; an
    // empty list gives an empty text.
    for (qsizetype i = 0; i < names.size(); ++i)
        text += names[i] + (i + 1 < names.size() ? QLatin1Char(',') : QLatin1Char('.'));
    return text;
}

} // namespace

CActionMetrolan::CActionMetrolan(vexa::platform::HttpClient::Options options)
    : m_parser(std::move(options))
{
}

bool CActionMetrolan::SendReply(const QString &number, const QString &text, int msgType)
{
    return SubmitReplyJob(number, text, msgType) == 0;
}

CActionMetrolan::StationSearch CActionMetrolan::FindStation(const QStringList &stations,
                                                            const QString &name)
{
    // Entry 0 is the header, so the scan starts at 1. In a sorted list the first entry ordering
    // after the name is where it would stand; an empty name, or one after every entry, leaves the
    // stop at the last entry.
    const int last = int(stations.size()) - 1; // the last station's entry
    int stop = last;
    if (!name.isEmpty()) {
        for (int i = 1; i <= last; ++i) {
            const QString entry = stations[i].trimmed().toUpper();
            const int order = name.compare(entry, Qt::CaseInsensitive);
            if (order == 0)
                return {true, {}};
            if (order < 0) {
                stop = i;
                break;
            }
        }
    }
    // The three entries around the stop, kept inside the list however short it is.
    StationSearch search;
    // With last = 10, stop 5 gives entries 4 to 6 and stop 10 gives 8 to 10 (clamped to last - 2);
    // with last = 2 only entries 1 and 2; with a header alone first is 1 and nothing is added.
    const int first = std::clamp(stop - 1, 1, std::max(1, last - 2));
    for (int i = first; i <= std::min(last, first + 2); ++i)
        search.suggestions << stations[i];
    return search;
}

QString CActionMetrolan::TimeText(const QTime &time)
{
    const int hour = time.hour();
    // Hours 0 and 12 show as 12, so 00:10 gives "12%3A10am" and 13:47 gives "1%3A50pm"; %3A is the
    // encoded colon and the minute is not padded.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QString::asprintf("%d%%3A%d", twelve, MinuteStep(time.minute()))
           + (hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString CActionMetrolan::LocationValue(const QString &station)
{
    QString location = station;
    // Only the first "(" and the first ")" are encoded: "Central (North)" becomes
    // "Central+%28North%29+Station", repeated three times between the planner's separators.
    location.replace(QLatin1Char(' '), QLatin1Char('+'));
    location += QStringLiteral("+Station");
    if (const qsizetype open = location.indexOf(QLatin1Char('(')); open >= 0)
        location.replace(open, 1, QStringLiteral("%28"));
    if (const qsizetype close = location.indexOf(QLatin1Char(')')); close >= 0)
        location.replace(close, 1, QStringLiteral("%29"));
    return location + QStringLiteral("%7E%7E%3B") + location + QStringLiteral("%3B") + location
           + QStringLiteral("%7E%7ELOCATION");
}

QString CActionMetrolan::RequestQuery(const QDateTime &now, const QString &start,
                                      const QString &destination)
{
    const QDate date = now.date();
    return QStringLiteral("PageMode=&Vehicle=Train&WalkSpeed=NORMAL&Priority=&IsAfter=A&Date=")
           + QString::asprintf("%d%%2F%d%%2F%d", date.day(), date.month(), date.year())
           + QStringLiteral("&MaxChanges=-1&FromLocType=&ToLocType=&ViaLocType=&NotViaLocType="
                            "&Wheelchair=&Time=")
           + TimeText(now.time()) + QStringLiteral("&FromLoc=") + LocationValue(start)
           + QStringLiteral("&ToLoc=") + LocationValue(destination);
}

void CActionMetrolan::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                              const QString &senderNumber)
{
    // A direct Execute therefore waits for the planner to its end on the calling thread.
    const vexa::platform::HttpCancel never;
    ExecutePrepared(entry, item, senderNumber, *Prepare(entry, item, senderNumber, never));
}

bool CActionMetrolan::WaitsOnPeer(const CAction &, const SMS_RCV_ITEM &item,
                                  const QString &) const
{
    // The same keyword-and-comma test Prepare makes, so a message that ends in a not-found reply
    // or nothing still counts as waiting.
    const QString text = item.Message.toUpper();
    const qsizetype keyword = text.indexOf(QLatin1String("RAIL"));
    return keyword >= 0 && text.indexOf(QLatin1Char(','), keyword + 4) >= 0;
}

std::shared_ptr<const CActionItem::Prepared>
CActionMetrolan::Prepare(const CAction &, const SMS_RCV_ITEM &item, const QString &,
                         const vexa::platform::HttpCancel &cancel) const
{
    auto plan = std::make_shared<Plan>();
    const QString text = item.Message.toUpper();
    const qsizetype keyword = text.indexOf(QLatin1String("RAIL"));
    if (keyword < 0)
        return plan;
    // Text after the keyword up to the first comma is the start, the rest the destination, both
    // upper case: "rail Central, Park" gives "CENTRAL" and "PARK".
    const QString rest = text.mid(keyword + 4);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return plan;
    const QString start = rest.left(comma).trimmed();
    const QString destination = rest.mid(comma + 1).trimmed();

    const QString workbook = vexa::platform::DataFolder::FilePath(QLatin1String(StationWorkbook));
    QStringList stations;
    if (actionfiles::WorkbookExists(workbook)) {
        CSpreadSheet sheet(workbook, QStringLiteral("Sheet1"), false);
        sheet.ReadColumn(stations, 1);
    }
    if (stations.isEmpty()) {
        Log(CDebugTool::Attention,
            QStringLiteral("the station list %1 is missing or cannot be read; no reply")
                .arg(workbook));
        return plan;
    }

    const StationSearch from = FindStation(stations, start);
    const StationSearch to = FindStation(stations, destination);
    // A name not listed ends here with no request; asked stays false, so ExecutePrepared just
    // sends this reply.
    if (!from.found || !to.found) {
        plan->reply = QStringLiteral("We are unable to find the stations you requested.");
        if (!from.found && !from.suggestions.isEmpty())
            plan->reply += QStringLiteral(" Suggestion for starting station: ")
                           + SuggestionText(from.suggestions);
        if (!to.found && !to.suggestions.isEmpty())
            plan->reply += QStringLiteral(" Suggestion for dest station: ")
                           + SuggestionText(to.suggestions);
        return plan;
    }

    const QString base = CConfigManager(QStringLiteral("ARS.ini"))
                             .String(QStringLiteral("TrainTimes"), QStringLiteral("Host"))
                             .trimmed();
    if (base.isEmpty()) {
        Log(CDebugTool::Attention,
            QStringLiteral("ARS.ini [TrainTimes] Host is empty; no request, no reply"));
        return plan;
    }
    QString address = base;
    // Trailing slashes go so the path joins with exactly one; base keeps the configured text for
    // the log.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    plan->asked = true;
    plan->start = start;
    plan->destination = destination;
    plan->base = base;
    plan->page = m_parser.Get(address + QStringLiteral("/fullEnquiry.asp?")
                                  + RequestQuery(vexa::platform::Clock::Now(), start, destination),
                              &cancel);
    return plan;
}

void CActionMetrolan::ExecutePrepared(const CAction &, SMS_RCV_ITEM &, const QString &senderNumber,
                                      const Prepared &prepared)
{
    const auto *plan = dynamic_cast<const Plan *>(&prepared);
    if (!plan)
        return;
    if (!plan->asked) {
        if (!plan->reply.isEmpty())
            SendReply(senderNumber, plan->reply, 0);
        return;
    }
    // Take, Parse and GetReply change the parser, so they stay here on the loop thread, while the
    // const Prepare only calls Get.
    if (!m_parser.Take(plan->page)) {
        Log(CDebugTool::Attention, QStringLiteral("no page from %1: %2; no reply")
                                       .arg(plan->base, m_parser.GetLastError()));
        return;
    }
    m_parser.Parse(plan->start, plan->destination);
    SendReply(senderNumber, m_parser.GetReply(), 0);
}
