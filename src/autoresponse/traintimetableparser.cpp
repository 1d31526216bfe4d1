/*
 * Pulls each numbered option's departure text out of the fetched page and turns it into a reply.
 * Parse collects the raw text between "<b>Dep:" and "</b>" for Option 1, 2, … in order, splits
 * each into time and platform, then words the reply from both station names. It reads m_page, so a
 * Fetch or Take must come first.
 */
#include "traintimetableparser.h"

namespace {

const QString DepartureStart = QStringLiteral("<b>Dep:");
const QString DepartureEnd = QStringLiteral("</b>");
const QString TimeEnd = QStringLiteral("&nbsp;");
const QString PlatformStart = QStringLiteral("Platform");

QString OptionTitle(int k)
{
    return QStringLiteral("<div class=\"optionTitle\"><h2>Option %1 :").arg(k);
}

} // namespace

int CTrainTimetableParser::Parse(const QString &start, const QString &destination)
{
    const QString page = m_page;
    m_options.clear();
    qsizetype at = 0;
    // Each search starts after the previous match. The loop stops at the first option whose title,
    // departure start or end is absent, so no option after such a gap is read.
    for (int k = 1;; ++k) {
        const QString title = OptionTitle(k);
        qsizetype found = page.indexOf(title, at);
        if (found < 0)
            break;
        at = found + title.size();
        found = page.indexOf(DepartureStart, at);
        if (found < 0)
            break;
        at = found + DepartureStart.size();
        const qsizetype end = page.indexOf(DepartureEnd, at);
        if (end < 0)
            break;
        m_options << page.mid(at, end - at);
        at = end + DepartureEnd.size();
    }

    m_departures.clear();
    QString time;
    QString platform;
    // Time and platform live outside the loop, so an option lacking "&nbsp;" or "Platform" repeats
    // the previous option's value.
    for (const QString &option : std::as_const(m_options)) {
        if (const qsizetype end = option.indexOf(TimeEnd); end >= 0)
            time = option.left(end).trimmed();
        if (const qsizetype from = option.indexOf(PlatformStart); from >= 0)
            platform = option.mid(from).trimmed();
        m_departures += time + QStringLiteral(" - ") + platform + QStringLiteral("\r\n");
    }

    m_reply = QStringLiteral("From: %1\r\nTo: %2\r\n").arg(start, destination);
    // Each option adds at least " - \r\n", so this is empty only when no option was found.
    if (m_departures.isEmpty())
        m_reply += QStringLiteral("There does not appear to be any service at this time between "
                                  "the locations you have specified.");
    else
        m_reply += QStringLiteral("Next train is at\r\n") + m_departures;
    return 1;
}
