// Remote SMS requests when the shop's PC dies: the service hands out 120 requests in one answer
// and forgets them as it answers, and the program is killed after some of their SMS went on the
// air. A request is stored as soon as the answer is read and leaves its table only in the
// transaction that stores its SMS in the send queue, so after the restart every number ends with
// exactly one row (sent, failed or "unconfirmed"), none went on the air twice, and the service
// is not asked again until all 120 are on their way.
#include "httpgateway/httpgateway.h"
#include "programonmodem.h"

using vexa::platform::Database;
using vexa::test::WaitUntil;
using vexa::testing::GatewayReply;

namespace {

constexpr int Requests = 120;

class ScannerKillTest : public vexa::test::ProgramOnModem
{
protected:
    ScannerKillTest() : ProgramOnModem(SlowSends)
    {
        m_folder.WriteFile("General.ini",
                           QStringLiteral("[Debug]\nDebugOn=1\n[RemoteSMSRequest]\n"
                                          "ServiceURL=http://127.0.0.1:%1/remote_sms_request.aspx\n")
                               .arg(m_service.Port())
                               .toUtf8());
    }

    static QString Number(int i) { return QStringLiteral("+4572%1").arg(i, 6, 10, QChar('0')); }

    // Requests stored and not yet in the send queue.
    static int StoredRequests()
    {
        int count = -1;
        Database::Select(Database::MainSource, QStringLiteral("SELECT COUNT(*) FROM \"SMSRequestQueue\""),
                         {}, [&](const QSqlQuery &row) {
                             count = row.value(0).toInt();
                             return false;
                         });
        return count;
    }

    vexa::testing::HttpGateway m_service;
};

} // namespace

TEST_F(ScannerKillTest, KilledAmongTheRequestsEachIsSentOnceAfterTheRestart)
{
    QByteArray reply;
    QStringList numbers;
    for (int i = 0; i < Requests; ++i) {
        numbers << Number(i);
        reply += Number(i).mid(1).toUtf8() + ";Your order " + QByteArray::number(i) + " is ready~";
    }
    m_service.Queue(GatewayReply::Ok(reply));
    m_service.SetDefaultReply(GatewayReply::Ok(""));
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    const int beforeRestart = SentCount();
    ASSERT_LT(beforeRestart, Requests) << "the kill came too late to show anything";
    EXPECT_EQ(m_service.RequestCount(), 1);

    LaunchProgram();
    const bool settled = WaitUntil(
        [&] {
            const bool done = int(OutgoingRowsByNumber().size()) == Requests
                              && QueuedCount() == 0 && StoredRequests() == 0;
            Database::CloseThreadConnections();
            return done;
        },
        ProgramDeadline);
    EndProgram();
    EXPECT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows, "
                         << QueuedCount() << " queued, " << StoredRequests() << " stored; "
                         << m_folder.DebugLog().right(3000).toStdString();
    ExpectOneRowAndAtMostOneSmsEach(numbers);
    EXPECT_GT(SentCount(), beforeRestart) << "the rest went out after the restart";
    const std::vector<vexa::testing::GatewayRequest> asked = m_service.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().path, "/remote_sms_request.aspx?key=QuornSteadyBox46201957");
    Database::CloseThreadConnections();
}
