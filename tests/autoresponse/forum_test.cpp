// The forum action passes every SMS on to a web service. A message holding "&" or "#" must arrive
// whole in its own field; a service that never answers must hold up neither the rule loop nor
// the next SMS's request for more than the time-out; and the forum gets each SMS at most once,
// also when the write that ends its rules fails and they run again, or the program stops while
// a request waits for its answer.
#include "arsfixture.h"
#include "autoresponse/actionsmsforum.h"
#include "autoresponse/forumoutbox.h"
#include "autoresponse/rulespending.h"
#include "httpgateway/httpgateway.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "support/backend.h"
#include "support/waituntil.h"

#include <QUrlQuery>

using namespace vexa::test;
using vexa::test::WaitUntil;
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
    // Runs the action on each text as the rule loop would, then sends what it queued.
    void Pass(CActionSMSForum &forum, const QString &codeNum, const QStringList &texts)
    {
        ASSERT_TRUE(CForumOutbox::EnsureTable());
        for (const QString &text : texts) {
            SMS_RCV_ITEM item = Sms("+6591234567", text);
            forum.Execute(Entry(ForumID, {codeNum}), item, "+6591234567");
        }
        forum.SendQueued();
    }
    // A manager whose forum action has a client with this time-out.
    void StartWithForum(std::chrono::milliseconds timeout)
    {
        StartManager([timeout](const QString &name) -> std::unique_ptr<CActionItem> {
            if (name.compare("Live SMS Forum", Qt::CaseInsensitive) == 0)
                return std::make_unique<CActionSMSForum>(TestClient(timeout));
            return CActionFactory::CreateAction(name);
        });
    }
    // The message fields of the requests the forum got, in order.
    QStringList PostedTexts() const
    {
        QStringList texts;
        for (const auto &request : gateway.Requests()) {
            const QUrlQuery query(
                QString::fromLatin1(request.path.mid(request.path.indexOf('?') + 1)));
            texts << query.queryItemValue("message", QUrl::FullyDecoded);
        }
        return texts;
    }

    HttpGateway gateway;
};

TEST_F(ForumTest, EachValueArrivesWholeInItsOwnField)
{
    SetHost(Base());
    CActionSMSForum forum(TestClient(std::chrono::seconds(5)));
    const QStringList texts{"a&b #1", "x=1&codenum=9", "100% sure + more", "Grüße 你好"};
    Pass(forum, "C=7&x", texts);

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

    Pass(forum, "1", {"hello"});
    EXPECT_TRUE(LogHas("ATTENTION: Live SMS Forum: ARS.ini [SMSForum] Host is empty"));
    SetHost("forum.example.com");
    Pass(forum, "1", {"hello"});
    EXPECT_TRUE(LogHas("Host \"forum.example.com\" is not an http://host[:port] address"));
    EXPECT_EQ(gateway.RequestCount(), 0);

    SetHost(Base() + "/");
    gateway.Queue(GatewayReply::Ok("server error", 500));
    gateway.Queue({GatewayReply::Drop, 0, {}, {}});
    Pass(forum, "1", {"hello", "hello"});
    EXPECT_EQ(gateway.RequestCount(), 2);
    EXPECT_TRUE(LogHas("ATTENTION: Live SMS Forum: " + Base() + "/ answered with status 500"));
    EXPECT_TRUE(LogHas("ATTENTION: Live SMS Forum: the request to " + Base() + "/ failed:"));
}

TEST_F(ForumTest, ASilentServiceHoldsUpNoReplyAndEachRequestEndsAtTheTimeOut)
{
    SetHost(Base());
    gateway.SetDefaultReply({GatewayReply::Silent, 0, {}, {}});
    StartInterfaces();
    StartWithForum(std::chrono::milliseconds(300));
    Add(MakeRule("Forum", {}, {Entry(ForumID, {"42"}), Reply("posted")}));

    PostAndWait("+6591234567", "first", 1);
    const auto second = PostAndWait("+6591234567", "second", 2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].body.Message, "posted");
    ASSERT_TRUE(WaitUntil([&] { return LogHas("failed: no answer within the time-out"); }));
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 2; }));
    EXPECT_EQ(PostedTexts(), (QStringList{"first", "second"}));
}

// The forum's request is queued in the write that ends its SMS's rules and sent after it holds,
// taken out of the queue first. So a rules' write that fails (they run again at the next start)
// sends nothing, and a stop while a request waits for its answer does not send it again; a
// request still queued at a stop is sent after the next start.
class ForumOnceFixture : public ForumTest
{
protected:
    void SetUp() override { RestartAddressBook(); }
    void PostRecorded(long mark, const QString &text)
    {
        const SMS_RCV_ITEM item{text, clock.Now(), -1, "+6591234567"};
        ASSERT_TRUE(CRulesPending::Add(mark, item));
        ars->PostRecordedSms(item, mark);
    }
    static int Marks()
    {
        std::vector<CRulesPending::Entry> left;
        EXPECT_TRUE(CRulesPending::Load(left));
        return int(left.size());
    }
};
using ForumOnceTest = OnEachBackend<ForumOnceFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(ForumOnceTest);

TEST_P(ForumOnceTest, TheForumGetsEachSmsAtMostOnce)
{
    const QString main = QString::fromLatin1(vexa::platform::Database::MainSource);
    SetHost(Base());
    StartInterfaces();
    StartWithForum(std::chrono::seconds(30));
    Add(MakeRule("Forum", {}, {Entry(ForumID, {"42"}), Reply("posted")}));
    QString keepMarks;
    ASSERT_TRUE(RefuseRowChanges(main, "RulesPending", "DELETE", "1 = 1", &keepMarks));
    PostRecorded(5, "failed write");
    ASSERT_TRUE(WaitUntil([&] { return LogHas("its rules run again at the next start"); }));
    EXPECT_EQ(gateway.RequestCount(), 0);
    ASSERT_TRUE(AllowRowChanges(main, "RulesPending", keepMarks));

    StartWithForum(std::chrono::seconds(30)); // a restart: the marked SMS's rules run again
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 1; }));
    GatewayReply held = GatewayReply::Ok("ok");
    held.held = true;
    gateway.Queue(held);
    PostRecorded(6, "held");
    PostRecorded(7, "queued behind");
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 2 && Marks() == 0; }));

    StartWithForum(std::chrono::seconds(30)); // the stop cuts the held request short
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 3; }));
    ars->PostReceivedSms({"last", clock.Now(), -1, "+6591234567"});
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 4; }));
    EXPECT_EQ(PostedTexts(), (QStringList{"failed write", "held", "queued behind", "last"}));
}

} // namespace
