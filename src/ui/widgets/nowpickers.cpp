/*
 * Keeps a form's date and time editors at the current moment until the user edits one of them.
 * SetToNow writes the clock's time into every editor and records what each editor then shows.
 * Untouched compares those records with the editors, and RefreshUntouched resets the editors only
 * when every one still matches.
 */
#include "nowpickers.h"

#include "platform/clock.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace vexa::ui {

NowPickers::NowPickers(std::vector<QDateEdit *> dates, std::vector<QTimeEdit *> times,
                       bool toTheMinute)
    : m_dates(std::move(dates)), m_times(std::move(times)), m_toTheMinute(toTheMinute)
{
}

void NowPickers::SetToNow()
{
    const QDateTime now = vexa::platform::Clock::Now();
    m_setDates.clear();
    m_setTimes.clear();
    for (QDateEdit *date : m_dates) {
        date->setDate(now.date());
        // The value is read back from the editor rather than taken from now, so whatever the
        // editor makes of it, such as a clamp to its range, is what gets recorded.
        m_setDates.push_back(date->date());
    }
    // Example: 14:07:35 becomes 14:07:00 when toTheMinute is set.
    const QTime shown = m_toTheMinute ? QTime(now.time().hour(), now.time().minute()) : now.time();
    for (QTimeEdit *time : m_times) {
        time->setTime(shown);
        m_setTimes.push_back(time->time());
    }
}

bool NowPickers::Untouched() const
{
    // Before the first SetToNow the records are empty. With no editors at all, both sizes match
    // and the result is true.
    if (m_setDates.size() != m_dates.size() || m_setTimes.size() != m_times.size())
        return false; // never set
    for (size_t i = 0; i < m_dates.size(); ++i)
        if (m_dates[i]->date() != m_setDates[i])
            return false;
    for (size_t i = 0; i < m_times.size(); ++i)
        if (m_times[i]->time() != m_setTimes[i])
            return false;
    return true;
}

void NowPickers::RefreshUntouched()
{
    if (Untouched())
        SetToNow();
}

} // namespace vexa::ui
