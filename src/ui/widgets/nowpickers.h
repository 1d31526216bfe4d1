#pragma once

#include <QDate>
#include <QTime>
#include <vector>

class QDateEdit;
class QTimeEdit;

namespace vexa::ui {

// A form's date and time pickers that start at the current time. The pages holding them are made
// when the program starts, so they are set to now again whenever their page is shown, as long as
// the user has not changed any of them since they were last set: a page opened hours later offers
// that moment, not the program's start, and a value the user chose is never replaced.
class NowPickers
{
public:
    // With `toTheMinute` the times are set to the current minute, seconds 0: a field that shows
    // seconds would otherwise keep the seconds of the moment it was set under a time typed to the
    // minute ("23:45" typed, 23:45:35 stored).
    NowPickers(std::vector<QDateEdit *> dates, std::vector<QTimeEdit *> times,
               bool toTheMinute = false);

    // Every picker to the current time (the clock of vexa::platform::Clock).
    void SetToNow();
    // SetToNow, unless a picker shows something other than what the last SetToNow gave it.
    void RefreshUntouched();

private:
    bool Untouched() const;

    std::vector<QDateEdit *> m_dates;
    std::vector<QTimeEdit *> m_times;
    bool m_toTheMinute;
    // What each picker showed after the last SetToNow; empty before.
    std::vector<QDate> m_setDates;
    std::vector<QTime> m_setTimes;
};

} // namespace vexa::ui
