// An agent offers a request again with its ID after a lost link, a stop or a crash, not knowing
// whether its server stored it; the server must take each request once, whatever the backend. A
// repeat taken as new goes on the air twice; a repeat left unanswered leaves its agent waiting
// for a report forever; a request remembered by its ID alone would swallow another request of an
// agent whose IDs repeat (the agent library's IDs come from a tick count); one forgotten too soon
// goes out twice, and one never forgotten grows the table without end.
#include "agentlinkfixture.h"
#include "platform/clock.h"
#include "support/backend.h"
#include "support/waituntil.h"

using vexa::test::AgentLinkTest;
using vexa::test::RawAgent;
using vexa::test::WaitUntil;

namespace {

using ServerRequestTest = vexa::test::OnEachBackend<AgentLinkTest>;
VEXA_INSTANTIATE_ON_BACKENDS(ServerRequestTest);

QStringList Request(const QString &id, const QString &agent, const QString &number,
                    const QString &text = QStringLiteral("Table ready"))
{
    return {"SendTextMsg", id, agent, text, number, "0", "0"};
}

QString Taken(const vexa::test::SubmittedJob &job)
{
    const SMS_JOB &sms = std::get<SMS_JOB>(job.body);
    return QStringLiteral("%1|%2|%3|%4")
        .arg(sms.JobID)
        .arg(sms.Requester, sms.Numbers.value(0), sms.Message);
}

} // namespace

TEST_P(ServerRequestTest, ARepeatIsTakenOnceAndAnsweredWithTheResultItHolds)
{
    StartServer();
    const unsigned port = m_server->GetListeningPort();
    {
        RawAgent desk1(port);
        ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
        desk1.Send(Request("Desk1x1", "Desk1", "+15550001"));
        desk1.Send(Request("Desk1x2", "Desk1", "+15550002"));
        ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 2; }));
        // Offered again while its result is to come: the report that follows answers it.
        desk1.Send(Request("Desk1x1", "Desk1", "+15550001"));
        ASSERT_TRUE(WaitUntil([&] {
            return DebugLog().contains("Send request Desk1x1 of Desk1 was taken before: its "
                                       "report follows once it is sent");
        }));
        for (const auto &[id, sent] : {std::pair{"Desk1x1", 1}, std::pair{"Desk1x2", 0}})
            m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                                 SEND_REPORT_JOB{Desk1ID, id, sent});
        EXPECT_EQ("SMSSendReport|Desk1|Desk1x1|OK", desk1.NextFrame());
        EXPECT_EQ("SMSSendReport|Desk1|Desk1x2|ERR", desk1.NextFrame());
        EXPECT_EQ(2, Modems().jobs.GetCount());
    }

    // Offered again after the server's restart, once the results were delivered: answered with
    // them. The same ID with another number or text, or from another agent, is another request.
    StopServer();
    StartServer({}, port);
    RawAgent desk1(port);
    ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
    desk1.Send(Request("Desk1x2", "Desk1", "+15550002"));
    desk1.Send(Request("Desk1x1", "Desk1", "+15550001"));
    EXPECT_EQ("SMSSendReport|Desk1|Desk1x2|ERR", desk1.NextFrame());
    EXPECT_EQ("SMSSendReport|Desk1|Desk1x1|OK", desk1.NextFrame());
    desk1.Send(Request("Desk1x1", "Desk1", "+15550009"));
    desk1.Send(Request("Desk1x1", "Desk1", "+15550001", "Table is ready"));
    RawAgent desk2(port);
    ASSERT_EQ("OK", desk2.LogIn("VexaAgent", "Desk2"));
    desk2.Send(Request("Desk1x1", "Desk2", "+15550001"));
    ASSERT_TRUE(WaitUntil([&] { return RowsOf("ServerRequest") == 5; }));
    QStringList taken;
    for (int i = 0; i < Modems().jobs.GetCount(); ++i)
        taken << Taken(*Modems().jobs.GetAt(i));
    taken.sort();
    EXPECT_EQ((QStringList{QStringLiteral("%1|Desk1x1|+15550001|Table is ready").arg(Desk1ID),
                           QStringLiteral("%1|Desk1x1|+15550009|Table ready").arg(Desk1ID),
                           QStringLiteral("%1|Desk1x1|+15550001|Table ready").arg(Desk2ID)})
                  .join('\n')
                  .toStdString(),
              taken.join('\n').toStdString());
}

// A request is known again for KeepRequestDays after it was taken (the agent offers it again for
// a shorter time), then forgotten: its row goes, and the same request is a new one.
TEST_P(ServerRequestTest, ARequestIsKnownForItsDaysThenForgotten)
{
    const QDateTime taken(QDate(2026, 12, 12), QTime(9, 0));
    vexa::platform::FixedClock clock(taken);
    vexa::platform::ScopedClock useClock(&clock);
    StartServer();
    // Each offer on a link of its own: a move of the clock ends a silent one.
    const auto offer = [this] {
        QString answer;
        {
            RawAgent desk1(m_server->GetListeningPort());
            EXPECT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
            desk1.Send(Request("Desk1x1", "Desk1", "+15550001"));
            if (Modems().jobs.GetCount() == 0) {
                EXPECT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
                m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                                     SEND_REPORT_JOB{Desk1ID, "Desk1x1", 1});
            }
            answer = desk1.NextFrame();
        }
        EXPECT_TRUE(WaitUntil([&] { return Connections().empty(); }));
        return answer;
    };
    ASSERT_EQ("SMSSendReport|Desk1|Desk1x1|OK", offer());
    clock.Set(taken.addDays(CVexaServer::KeepRequestDays).addSecs(-60));
    EXPECT_EQ("SMSSendReport|Desk1|Desk1x1|OK", offer());
    EXPECT_EQ(1, RowsOf("ServerRequest"));
    EXPECT_EQ(1, Modems().jobs.GetCount());

    clock.Set(
        taken.addDays(CVexaServer::KeepRequestDays).addSecs(CVexaServer::PruneEveryMinutes * 60));
    ASSERT_TRUE(WaitUntil([] { return RowsOf("ServerRequest") == 0; }));
    RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
    desk1.Send(Request("Desk1x1", "Desk1", "+15550001"));
    EXPECT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 2; }));
}

// The agent library's C functions make IDs of the agent name and at most 11 digits (a tick count
// in older libraries, signed): they may repeat, and the library never offers a request again, so
// each request with such an ID is new, also the same text to the same number again. An ID of any
// other form (this program's agent side keeps its own, of 17 digits, with each entry) is taken
// once. A failure that may have gone out is answered "ERR" and "unconfirmed" where the agent made
// the ID itself, and "ERR" alone to the library's callers, as they have always read it.
TEST_P(ServerRequestTest, LibraryIdsAreAlwaysNewAndTheirCallersReadOnlyOKOrERR)
{
    StartServer();
    RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
    const QString library = QStringLiteral("Desk178123456789");   // 11 digits
    const QString older = QStringLiteral("Desk1-12345");          // a signed tick count
    const QString own = QStringLiteral("Desk117812345678900001"); // 17 digits
    for (const QString &id : {library, library, older, older, own, own})
        desk1.Send(Request(id, "Desk1", "+15550001"));
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 5; }));
    ASSERT_TRUE(WaitUntil([&] {
        return DebugLog().contains(("Send request " + own + " of Desk1 was taken before").toUtf8());
    }));
    EXPECT_EQ(5, Modems().jobs.GetCount());

    // The server's modem had the SMS when the server stopped: they may be on the air.
    for (const QString &id : {library, own})
        ASSERT_TRUE(CVexaServer::HoldSendReport(Desk1ID, id, false, true));
    EXPECT_EQ("SMSSendReport|Desk1|" + library + "|ERR", desk1.NextFrame());
    EXPECT_EQ("SMSSendReport|Desk1|" + own + "|ERR|unconfirmed", desk1.NextFrame());
    // Offered again, the agent's own request is answered so again.
    desk1.Send(Request(own, "Desk1", "+15550001"));
    EXPECT_EQ("SMSSendReport|Desk1|" + own + "|ERR|unconfirmed", desk1.NextFrame());
    EXPECT_EQ(5, Modems().jobs.GetCount());
}
