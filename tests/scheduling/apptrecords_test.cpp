// The appointment records carry their defaults into every new appointment the dialogs make, and
// their orderings decide the printout's order and which reply counts as the newest.
#include "platform/clock.h"
#include "scheduling/apptitem.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(ApptRecords, ANewAppointmentIsTodayWithItsRemindersPending)
{
    // The time carries seconds, and the default appointment and reply expect exactly this value,
    // so their constructors take the installed clock's full time.
    const QDateTime now(QDate(2026, 6, 12), QTime(9, 30, 15));
    vexa::platform::FixedClock clock(now);
    // The scoped clock has to be in place before the items below are built, because their defaults
    // come from it.
    vexa::platform::ScopedClock useClock(&clock);
    const CApptItem appt;
    EXPECT_EQ(appt.ApptDate(), now.date());
    EXPECT_EQ(appt.ApptDateTime, now);
    EXPECT_EQ(appt.FirstSMSStatus, CApptItem::Pending);
    EXPECT_EQ(appt.SecondSMSStatus, CApptItem::Pending);
    EXPECT_EQ(appt.ThirdSMSStatus, CApptItem::Pending);
    EXPECT_EQ(appt.SMSReminder, 0);
    EXPECT_EQ(appt.ApptID, 0);
    EXPECT_TRUE(appt.Recipients.empty());
    // A fresh reply is stamped with the same clock time and starts with no response.
    EXPECT_EQ(CApptResponseItem().RcvDate, now);
    EXPECT_EQ(CApptResponseItem().Response, CApptResponseItem::NoResponse);
}

TEST(ApptRecords, AppointmentsSortByDateAndStartTimeAndRepliesNewestFirst)
{
    // ComputeApptDateTime runs once the date and hour fields are set, so the combined date-time
    // matches them before sorting.
    const auto appt = [](int id, int day, int hour) {
        CApptItem a;
        a.ApptID = id;
        a.ApptYr = 2026;
        a.ApptMonth = 6;
        a.ApptDay = quint8(day);
        a.StartHour = quint8(hour);
        a.ComputeApptDateTime();
        return a;
    };
    // The input order is 1, 2, 3 (20th 09:00, 19th 15:00, 19th 08:00). Sorting by date, then start
    // hour, gives 3, 2, 1.
    std::vector<CApptItem> appts{appt(1, 20, 9), appt(2, 19, 15), appt(3, 19, 8)};
    std::sort(appts.begin(), appts.end());
    EXPECT_EQ(appts[0].ApptID, 3);
    EXPECT_EQ(appts[1].ApptID, 2);
    EXPECT_EQ(appts[2].ApptID, 1);

    std::vector<CApptResponseItem> replies(3);
    for (int i = 0; i < 3; ++i) {
        replies[size_t(i)].SenderNumber = QString::number(i);
        // The day is 10 + (i + 1) % 3, so sender 0 gets the 11th, sender 1 the 12th and sender 2
        // the 10th. Newest first gives "1", "0", "2".
        replies[size_t(i)].RcvDate = QDateTime(QDate(2026, 6, 10 + (i + 1) % 3), QTime(8, 0));
    }
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies[0].SenderNumber, "1"); // the 12th
    EXPECT_EQ(replies[1].SenderNumber, "0");
    EXPECT_EQ(replies[2].SenderNumber, "2");
}

} // namespace
