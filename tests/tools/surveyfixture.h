#pragma once

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "recordingsenders.h"
#include "support/backend.h"
#include "tools/surveymanager.h"

#include <gtest/gtest.h>
#include <memory>

// The survey engine as it runs: its tables on each backend, the exchange's call log as an SQLite
// file the test fills ("exchange.db", General.ini [Database] CallLog...), recording interfaces
// (not started), the debug log on and the clock standing at Monday 4 May 2026, 10:00. The engine
// is loaded without its threads, so each test runs the passes itself.
class SurveyTest : public ::testing::TestWithParam<vexa::test::Backend>
{
protected:
    struct Call
    {
        QTime at; // on the clock's day
        QString ucid;
        QString caller = QStringLiteral("6591234567");
        int duration = 60;
        QString agent = QStringLiteral("101");
        QString split = QStringLiteral("1");
        int marked = 0;
    };

    SurveyTest();
    ~SurveyTest() override;
    void SetUp() override;

    // Points [CallLog] at the exchange file and makes the exchange's table.
    void ConnectExchange();
    void AddCall(const Call &call, const QDate &day = {});
    // The UCIDs of the marked calls, in table order.
    QStringList Marked() const;
    // The UCIDs of the pending SMS, in order.
    QStringList Pending() const;
    // A survey of Monday 09:00 to 17:00, sample 20, sent at once; added, with its ID.
    CCCSurveyInfo AddSurvey(const std::function<void(CCCSurveyInfo &)> &change = {});
    static CCCSurveyInfo MondaySurvey();
    void At(int hour, int minute, int second = 0, int daysLater = 0);
    QString Log() const;
    // A fresh engine on the same tables and files, as after a restart (loaded, no threads).
    void Restart();

    vexa::test::TempDataFolder m_folder;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(10, 0))};
    vexa::platform::ScopedClock m_useClock{&m_clock};
    vexa::platform::RecordingNotifier m_notices;
    std::unique_ptr<vexa::test::RecordingSenders> m_senders;
    std::unique_ptr<CSurveyManager> m_engine;
};
