// The forum action passes every SMS on to a web service while the rule loop waits. A message
// holding "&" or "#" must arrive whole in its own field, and a service that never answers must
// cost the loop no more than the time-out, with the next SMS still answered.
#include "arsfixture.h"
#include "autoresponse/actionsmsforum.h"
#include "httpgateway/httpgateway.h"
#include "platform/inifile.h"

#include <QUrlQuery>

using namespace vexa::test;
using vexa::testing::GatewayReply;
using vexa::testing::HttpGateway;

namespace {

constexpr long ForumID = 15;

vexa::platform::HttpClient::Options TestClient(std::chrono::milliseconds timeout)
{
    return {"VexaTest", timeout, false};
}

class ForumTest : public AutoResponseTest
{
protected:
    void SetHost(const QString &host)
    {
        ASSERT_TRUE(
            vexa::platform::IniFile::Write(folder.File("ARS.ini"), "SMSForum", "Host", host));
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(gateway.Port()); }
    bool LogHas(const QString &text) const { return DebugLog().contains(text.toUtf8()); }

    HttpGateway gateway;
};

TEST_F(ForumTest, EachValueArrivesWholeInItsOwnField)
{
    SetHost(Base());
    CActionSMSForum forum(TestClient(std::chrono::seconds(5)));
    const QStringList texts{"a&b #1", "x=1&codenum=9", "100% sure + more", "Grüße 你好"};
    for (const QString &text : texts) {
        SMS_RCV_ITEM item = Sms("+6591234567", text);
        forum.Execute(Entry(ForumID, {"C=7&x"}), item, "+6591234567");
    }

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(requests[i].method, "GET");
        const QByteArray path = requests[i].path;
        ASSERT_TRUE(path.startsWith("/insertlivesmsforum.aspx?codenum=")) << path.data();
        const QUrlQuery query(QString::fromLatin1(path.mid(path.indexOf('?') + 1)));
        const auto items = query.queryItems(QUrl::FullyDecoded);
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[0], qMakePair(QString("codenum"), QString("C=7&x")));
        EXPECT_EQ(items[1], qMakePair(QString("sender"), QString("+6591234567")));
        EXPECT_EQ(items[2], qMakePair(QString("rcvtime"), QString("12/12/2026 09:30:00")));
        EXPECT_EQ(items[3], qMakePair(QString("message"), texts[i]));
    }
    EXPECT_TRUE(LogHas("NOTE: Triggering Live SMS Forum action!"));
    EXPECT_FALSE(LogHas("ATTENTION"));
}

TEST_F(ForumTest, FailuresAndErrorAnswersAreLoggedAndNothingIsSentWithoutAHost)
{
    CActionSMSForum forum(TestClient(std::chrono::seconds(5)));
    SMS_RCV_ITEM item = Sms("+6591234567", "hello");

    forum.Execute(Entry(ForumID, {"1"}), item, "+6591234567");
    EXPECT_TRUE(LogHas("ATTENTION: Live SMS Forum: ARS.ini [SMSForum] Host is empty"));
    SetHost("forum.example.com");
    forum.Execute(Entry(ForumID, {"1"}), item, "+6591234567");
    EXPECT_TRUE(LogHas("Host \"forum.example.com\" is not an http://host[:port] address"));
    EXPECT_EQ(gateway.RequestCount(), 0);

    SetHost(Base() + "/");
    gateway.Queue(GatewayReply::Ok("server error", 500));
    gateway.Queue({GatewayReply::Drop, 0, {}, {}});
    forum.Execute(Entry(ForumID, {"1"}), item, "+6591234567");
    forum.Execute(Entry(ForumID, {"1"}), item, "+6591234567");
    EXPECT_EQ(gateway.RequestCount(), 2);
    EXPECT_TRUE(LogHas("ATTENTION: Live SMS Forum: " + Base() + "/ answered with status 500"));
    EXPECT_TRUE(LogHas("ATTENTION: Live SMS Forum: the request to " + Base() + "/ failed:"));
}

TEST_F(ForumTest, ASilentServiceCostsTheLoopTheTimeOutAndTheNextSmsIsAnswered)
{
    SetHost(Base());
    gateway.SetDefaultReply({GatewayReply::Silent, 0, {}, {}});
    StartInterfaces();
    StartManager([](const QString &name) -> std::unique_ptr<CActionItem> {
        if (name.compare("Live SMS Forum", Qt::CaseInsensitive) == 0)
            return std::make_unique<CActionSMSForum>(TestClient(std::chrono::milliseconds(300)));
        return CActionFactory::CreateAction(name);
    });
    Add(MakeRule("Forum", {}, {Entry(ForumID, {"42"}), Reply("posted")}));

    PostAndWait("+6591234567", "first", 1);
    const auto second = PostAndWait("+6591234567", "second", 2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].body.Message, "posted");
    EXPECT_EQ(gateway.RequestCount(), 2);
    EXPECT_TRUE(LogHas("failed: no answer within the time-out"));
}

} // namespace
