// A web service asks the system to send SMS. Each record of its reply must become exactly one
// SMS to the right number with the right text, nothing may be asked for before the SMS can leave
// (the service forgets what it handed out), the service's key and the texts must never reach the
// log, a number that is no phone number or is on the do-not-call list gets nothing, a flood is
// taken a slice per pass, and a service that does not answer must not hold the program's
// shutdown. Over https the service must prove who it is.
#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "httpgateway/httpgateway.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "recordingsenders.h"
#include "support/backend.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "tools/smsrequests.h"
#include "tools/smsrequestscanner.h"

#include <QNetworkReply>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

using vexa::test::RecordingInterface;
using vexa::testing::GatewayReply;

namespace {

QStringList Requests(const QString &reply)
{
    QStringList texts;
    for (const SMSRequest &request : ParseSMSRequests(reply))
        texts << request.number + "|" + request.message;
    return texts;
}

TEST(SMSRequests, RecordsOfAReply)
{
    const struct
    {
        const char *name;
        QString reply;
        QStringList requests;
    } cases[] = {
        {"two records in order", "6591;Hello~6592;Bye~", {"+6591|Hello", "+6592|Bye"}},
        {"the first ';' splits", "6591;a;b;~", {"+6591|a;b;"}},
        {"no closing '~'", "6591;Hello", {}},
        {"text after the last '~'", "6591;Hi~6592;cut", {"+6591|Hi"}},
        {"empty records and one without ';'", "~~6591;x~nothing~~6592;y~", {"+6591|x", "+6592|y"}},
        {"an empty message", "6591;~", {"+6591|"}},
        {"a '+' is added only when missing", "+6591;x~", {"+6591|x"}},
        {"an empty reply", "", {}},
        {"a text of its own", "6591;Grüße, 你好~", {"+6591|Grüße, 你好"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Requests(c.reply), c.requests) << c.name;
}

TEST(SMSRequests, RepliesAreUtf8ElseWindows1252UpToTheFirstZeroByte)
{
    EXPECT_EQ(DecodeSMSRequestReply("Caf\xc3\xa9 \xe2\x82\xac"), QString("Café €"));
    EXPECT_EQ(DecodeSMSRequestReply("Caf\xe9 \x80 \x93\x96\x9f"), QString("Café € “–Ÿ"));
    EXPECT_EQ(DecodeSMSRequestReply(QByteArray("65;a~\0"
                                               "66;b~",
                                               11)),
              QString("65;a~"));
}

// A scanner on the loopback gateway, a fixed clock and recording interfaces.
class ScannerTest : public ::testing::Test
{
protected:
    ScannerTest()
    {
        vexa::platform::Notifier::Install(&m_notices);
        CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
        WriteURL(QString("http://127.0.0.1:%1/remote_sms_request.aspx").arg(m_gateway.Port()));
    }
    ~ScannerTest() override
    {
        m_scanner.reset();
        m_senders.reset();
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    void WriteURL(const QString &url)
    {
        ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "RemoteSMSRequest",
                                                   "ServiceURL", url));
    }
    // One pass with the settings as they stand.
    void Scan()
    {
        m_scanner->LoadSettings();
        m_scanner->Scan();
    }
    QString Log() const { return QString::fromUtf8(m_folder.DebugLog()); }
    QStringList SentTexts()
    {
        QStringList texts;
        for (const vexa::test::SentJob &job : m_senders->Sent())
            texts << job.interface + " " + job.body.Numbers.join(",") + " " + job.body.Message;
        return texts;
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(10, 30))};
    vexa::platform::ScopedClock m_useClock{&m_clock};
    vexa::platform::RecordingNotifier m_notices;
    vexa::testing::HttpGateway m_gateway;
    std::unique_ptr<vexa::test::RecordingSenders> m_senders
        = std::make_unique<vexa::test::RecordingSenders>();
    std::unique_ptr<CSMSRequestScanner> m_scanner
        = std::make_unique<CSMSRequestScanner>(std::chrono::milliseconds(300));
};

TEST_F(ScannerTest, EachRecordBecomesOneHighPriorityJobAndThenTheReplyIsLogged)
{
    m_senders->Start();
    m_gateway.Queue(GatewayReply::Ok("6591;Hello~6592;Bye~"));
    Scan();

    const std::vector<vexa::test::SentJob> sent = m_senders->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body.Numbers, QStringList{"+6591"});
    EXPECT_EQ(sent[0].body.Message, "Hello");
    EXPECT_EQ(sent[1].body.Numbers, QStringList{"+6592"});
    EXPECT_EQ(sent[1].body.Message, "Bye");
    for (const vexa::test::SentJob &job : sent) {
        EXPECT_EQ(job.interface, "GSMTerminalManager");
        EXPECT_EQ(job.header.JobType, SMSJobType);
        EXPECT_EQ(job.header.IgnoreDNC, 0);
        EXPECT_EQ(job.header.Origin, RemoteRequestOrigin);
        EXPECT_EQ(job.header.SubmitTime, m_clock.Now());
        EXPECT_TRUE(job.header.SenderID.isEmpty());
        EXPECT_EQ(job.body.DCS, NormalTextViaModem);
        EXPECT_EQ(job.body.Priority, HighPriority);
        EXPECT_EQ(job.body.JobID, 0);
        EXPECT_TRUE(job.body.Requester.isEmpty());
    }
    EXPECT_TRUE(Log().contains("NOTE: Result: 2 requests"));
    EXPECT_TRUE(Log().contains("NOTE: SMS requests taken: 2 (+6591, +6592)"));
    EXPECT_FALSE(Log().contains("Hello") || Log().contains("Bye")) << "texts are not logged";

    const std::vector<vexa::testing::GatewayRequest> requests = m_gateway.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/remote_sms_request.aspx?key=QuornSteadyBox46201957");
    EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_FALSE(Log().contains("QuornSteadyBox46201957")) << "the key is never logged";

    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "RemoteSMSRequest",
                                               "Key", "OurOwnKey2026"));
    m_gateway.Queue(GatewayReply::Ok(""));
    Scan();
    EXPECT_EQ(m_gateway.Requests().back().path, "/remote_sms_request.aspx?key=OurOwnKey2026");
}

TEST_F(ScannerTest, WhatEachReplySendsAndLogs)
{
    m_senders->Start();
    const struct
    {
        const char *name;
        QByteArray reply;
        QStringList sent;
        bool logged;
    } cases[] = {
        {"a ';' inside a message", "6591;a;b~", {"GSMTerminalManager +6591 a;b"}, true},
        {"no '~'", "6591;Hello", {}, true},
        {"empty and ';'-less records", "~~x~6591;y~", {"GSMTerminalManager +6591 y"}, true},
        {"a '+' already there", "+6591;z~", {"GSMTerminalManager +6591 z"}, true},
        {"3 and 20 digits", "659;a~65912345678901234567;b~",
         {"GSMTerminalManager +659 a", "GSMTerminalManager +65912345678901234567 b"}, true},
        {"not phone numbers", "65;short~659123456789012345678;long~65 91;blank~6591a;letter~"
                              "++6591;two plus~;none~",
         {}, true},
        {"an empty reply", "", {}, false},
    };
    for (const auto &c : cases) {
        const qsizetype before = Log().count("NOTE: Result: ");
        m_gateway.Queue(GatewayReply::Ok(c.reply));
        Scan();
        EXPECT_EQ(SentTexts(), c.sent) << c.name;
        EXPECT_EQ(Log().count("NOTE: Result: ") - before, c.logged ? 1 : 0) << c.name;
    }
}

// A long reply is read whole but taken a slice per pass; the service is asked again only once
// nothing waits.
TEST_F(ScannerTest, ALongReplyIsTakenASlicePerPassAndTheRestWaits)
{
    m_senders->Start();
    QByteArray reply;
    QStringList expected;
    for (int i = 0; reply.size() < 5000; ++i) {
        const QByteArray number = QByteArray::number(6590000000LL + i);
        reply += number + ";Survey reminder number " + QByteArray::number(i) + " of the day~";
        expected << "GSMTerminalManager +" + number + " Survey reminder number "
                        + QString::number(i) + " of the day";
    }
    ASSERT_GT(expected.size(), 2 * CSMSRequestScanner::MaxRequestsPerPass);
    m_gateway.Queue(GatewayReply::Ok(reply));
    m_gateway.Queue(GatewayReply::Ok("6599;Next~"));
    QStringList sent;
    std::vector<qsizetype> perPass;
    for (int pass = 0; pass < 4; ++pass) {
        Scan();
        const QStringList texts = SentTexts();
        perPass.push_back(texts.size());
        sent += texts;
    }
    const qsizetype cap = CSMSRequestScanner::MaxRequestsPerPass;
    EXPECT_EQ(perPass, (std::vector<qsizetype>{cap, cap, expected.size() - 2 * cap, 1}));
    expected << "GSMTerminalManager +6599 Next";
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(m_gateway.RequestCount(), 2);
    EXPECT_TRUE(Log().contains(QString("NOTE: %1 SMS requests wait for the next pass")
                                   .arg(expected.size() - 1 - cap)));
}

// The records of a reply are kept in a table of their own, so they outlive the scanner; on both
// database servers.
using ScannerOnBackends = vexa::test::OnEachBackend<ScannerTest>;
VEXA_INSTANTIATE_ON_BACKENDS(ScannerOnBackends);

// A reply of this many records, "+65900000<i>" each with the text "Request <i>".
QByteArray ManyRecords(int count, QStringList &expected)
{
    QByteArray reply;
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(6590000000LL + i);
        reply += number + ";Request " + QByteArray::number(i) + "~";
        expected << "GSMTerminalManager +" + number + " Request " + QString::number(i);
    }
    return reply;
}

// 120 records handed out at once, the program stopped after the first pass took 50: after the
// restart the other 70 go out, each once and in order, before the service is asked again.
TEST_P(ScannerOnBackends, RecordsBeyondAPassOutliveAStopAndGoOutOnceAfterTheRestart)
{
    m_senders->Start();
    QStringList expected;
    m_gateway.Queue(GatewayReply::Ok(ManyRecords(120, expected)));
    m_gateway.SetDefaultReply(GatewayReply::Ok(""));
    Scan();
    QStringList sent = SentTexts();
    EXPECT_EQ(sent.size(), CSMSRequestScanner::MaxRequestsPerPass);
    m_scanner.reset(); // the stop
    vexa::platform::Database::CloseThreadConnections();

    m_scanner = std::make_unique<CSMSRequestScanner>(std::chrono::milliseconds(300));
    for (int pass = 0; pass < 3; ++pass) {
        Scan();
        sent += SentTexts();
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(m_gateway.RequestCount(), 2) << "asked again only once all 120 were out";
    EXPECT_TRUE(Log().contains("NOTE: 70 SMS requests wait for the next pass"));
}

// A job the interface cannot store in its send queue leaves its record waiting for the next pass
// (with the records after it, in order); a job the interface refuses for good leaves the table
// with its line in the log, and is not tried again.
TEST_P(ScannerOnBackends, AJobNotStoredWaitsAndOneRefusedIsNotTriedAgain)
{
    m_senders->Start();
    RecordingInterface &modems = m_senders->Interface("GSMTerminalManager");
    m_gateway.Queue(GatewayReply::Ok("6591;first~6592;second~"));
    m_gateway.SetDefaultReply(GatewayReply::Ok(""));
    modems.submitCode = CExtInterface::QueueNotWritten;
    Scan();
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_TRUE(Log().contains(QString("NOTE: SMS request to +6591 waits for the next pass (code %1)")
                                   .arg(CExtInterface::QueueNotWritten)))
        << Log().toStdString();
    EXPECT_TRUE(Log().contains("NOTE: 2 SMS requests wait for the next pass"));

    modems.submitCode = CExtInterface::JobRefused;
    Scan();
    EXPECT_TRUE(Log().contains(
        QString("NOTE: SMS request to +6591 not sent (code %1)").arg(CExtInterface::JobRefused)));
    modems.submitCode = 0;
    Scan();
    EXPECT_TRUE(SentTexts().isEmpty()) << "both were refused and are gone";
    EXPECT_EQ(m_gateway.RequestCount(), 2);
}

// Two programs sharing one database both take from the table at once: each record goes out once.
TEST_P(ScannerOnBackends, TwoScannersSharingTheTableSendEachRecordOnce)
{
    m_senders->Start();
    QStringList expected;
    m_gateway.Queue(GatewayReply::Ok(ManyRecords(120, expected)));
    m_gateway.SetDefaultReply(GatewayReply::Ok(""));
    CSMSRequestScanner other(std::chrono::milliseconds(300));
    other.LoadSettings();
    m_scanner->LoadSettings();
    for (int pass = 0; pass < 3; ++pass) {
        std::thread second([&other] {
            other.Scan();
            vexa::platform::Database::CloseThreadConnections();
        });
        m_scanner->Scan();
        second.join();
    }
    QStringList sent = SentTexts();
    sent.sort();
    expected.sort();
    EXPECT_EQ(sent, expected);
}

// A contact on the do-not-call list (SMS subscription off) is not sent to, however the service
// writes the number; other contacts and strangers are.
TEST_F(ScannerTest, TheDoNotCallListIsHonoured)
{
    CAddressBookManager addressBook;
    ASSERT_EQ(addressBook.Init(), 0);
    CResourceHandler::GetInstance()->SetAddressBookManager(&addressBook);
    for (const auto &[name, mobile, subscribed] :
         {std::tuple{"Ann", "+6591111111", false}, std::tuple{"Ben", "+6592222222", true}}) {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        ASSERT_EQ(addressBook.AddContact(contact), 0);
        ASSERT_EQ(addressBook.SetSubscriptionByMobile(mobile, subscribed), 0);
    }
    m_senders->Start();
    m_gateway.Queue(GatewayReply::Ok("6591111111;a~6592222222;b~6593333333;c~"));
    Scan();
    CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
    addressBook.CleanUp();

    EXPECT_EQ(SentTexts(), QStringList({"GSMTerminalManager +6592222222 b",
                                        "GSMTerminalManager +6593333333 c"}));
    EXPECT_TRUE(Log().contains("SMS request to +6591111111 not sent: on the do-not-call list"));
}

// An https service is asked over TLS with its certificate checked; one whose certificate does not
// verify is refused before the key is sent, and nothing is sent from it.
TEST_F(ScannerTest, AnHttpsServiceMustProveWhoItIs)
{
    QString error;
    const auto certificate
        = vexa::testing::TestCertificate::Make(m_folder.Path(), "IP:127.0.0.1", &error);
    ASSERT_FALSE(certificate.certificate.isNull()) << error.toStdString();
    vexa::testing::HttpGateway service(certificate);
    service.SetDefaultReply(GatewayReply::Ok("6591;Over TLS~"));
    WriteURL(QString("https://127.0.0.1:%1/remote_sms_request.aspx").arg(service.Port()));
    m_senders->Start();

    CSMSRequestScanner trusting(std::chrono::seconds(10), {certificate.certificate});
    trusting.LoadSettings();
    trusting.Scan();
    EXPECT_EQ(SentTexts(), QStringList{"GSMTerminalManager +6591 Over TLS"});
    ASSERT_EQ(service.RequestCount(), 1);
    EXPECT_EQ(service.Requests()[0].path, "/remote_sms_request.aspx?key=QuornSteadyBox46201957");

    CSMSRequestScanner doubting(std::chrono::seconds(10));
    doubting.LoadSettings();
    doubting.Scan();
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_EQ(service.RequestCount(), 1);
    EXPECT_TRUE(Log().contains(QString("NOTE: Error scanning SMS request. Error Code: %1")
                                   .arg(int(QNetworkReply::SslHandshakeFailedError))))
        << Log().toStdString();
}

TEST_F(ScannerTest, NothingIsAskedForBeforeTheInterfaceManagerRuns)
{
    Scan();
    EXPECT_EQ(m_gateway.RequestCount(), 0);
    m_senders->Start();
    m_gateway.Queue(GatewayReply::Ok("6591;Hello~"));
    Scan();
    EXPECT_EQ(m_gateway.RequestCount(), 1);
    EXPECT_EQ(SentTexts(), QStringList{"GSMTerminalManager +6591 Hello"});

    WriteURL("");
    Scan();
    EXPECT_EQ(m_gateway.RequestCount(), 1) << "no service set: no request";
}

TEST_F(ScannerTest, AnAgentSendsThroughItsServer)
{
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Agent);
    m_senders->Start();
    m_gateway.Queue(GatewayReply::Ok("6591;Hello~"));
    Scan();
    EXPECT_EQ(SentTexts(), QStringList{"VexaAgent +6591 Hello"});
}

TEST_F(ScannerTest, FailuresAreLoggedAndSendNothing)
{
    m_senders->Start();
    m_gateway.Queue(GatewayReply::Ok("6591;Not found~", 404));
    Scan();
    m_gateway.Queue({GatewayReply::Drop, 200, {}, {}});
    Scan();
    m_senders->Interface("GSMTerminalManager").submitCode = CExtInterface::JobRefused;
    m_gateway.Queue(GatewayReply::Ok("6591;Refused~"));
    Scan();
    WriteURL("ftp://127.0.0.1/remote");
    Scan();

    EXPECT_TRUE(SentTexts().isEmpty());
    const QString log = Log();
    EXPECT_TRUE(log.contains("NOTE: Error in sending request"));
    EXPECT_TRUE(log.contains("NOTE: Error scanning SMS request. Error Code: "));
    EXPECT_TRUE(log.contains(QString("NOTE: SMS request to +6591 not sent (code %1)")
                                 .arg(int(CExtInterface::JobRefused))));
    EXPECT_TRUE(log.contains("NOTE: Scan SMS Request Error: Not connected."));
    EXPECT_FALSE(log.contains("QuornSteadyBox46201957"));
}

// The service never answers: the pass gives up after the scanner's time-out, the thread sees the
// stop and ends with its exit line, and only then does Stop return.
TEST_F(ScannerTest, ASilentServiceDoesNotHoldShutdown)
{
    m_senders->Start();
    m_gateway.SetDefaultReply({GatewayReply::Silent, 200, {}, {}});
    m_scanner->Start();
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return m_gateway.RequestCount() >= 1; }));
    m_scanner->Stop();

    const QString log = Log();
    const qsizetype error = log.indexOf("Error scanning SMS request. Error Code: ");
    const qsizetype exited = log.indexOf("NOTE: ScanSMSRequest Thread exited");
    EXPECT_GE(error, 0);
    EXPECT_GT(exited, error);
    EXPECT_EQ(log.count("ScanSMSRequest Thread exited"), 1);
}

} // namespace
