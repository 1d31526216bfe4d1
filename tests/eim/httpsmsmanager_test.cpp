// The HTTP gateway sends every message of types 3 and 4. A form built wrong sends garbled text or
// to the wrong number ("+" reads as a blank in a form), a value that is not encoded can add or
// change fields, a misjudged reply records a failed message as sent, and the account's password
// in the debug log hands it to anyone who reads the log.
#include "agents/transactionmanager.h"
#include "eim/sendqueue.h"
#include "gatewayfixture.h"
#include "platform/serialisedwrite.h"
#include "scheduling/scheduler.h"
#include "support/waituntil.h"

#include <QNetworkReply>
#include <QUrl>
#include <optional>

using vexa::test::GatewayTest;
using vexa::testing::GatewayReply;

namespace {

SMS_ITEM Item(quint8 dcs, const QString &text, const QStringList &numbers,
              const QString &senderID = {}, int ignoreDNC = 0)
{
    SMS_ITEM item;
    item.DCS = dcs;
    item.Message = text;
    item.Numbers = numbers;
    item.SenderID = senderID;
    item.IgnoreDNC = ignoreDNC;
    item.JobID = 42;
    return item;
}

// Records what SubmitJob queues instead of sending it.
class QueueRecordingManager : public CHTTPSMSManager
{
public:
    using CHTTPSMSManager::CHTTPSMSManager;
    void PutOutBox(const SMS_ITEM &item) override { queued.push_back(item); }
    std::vector<SMS_ITEM> queued;
};

} // namespace

TEST_F(GatewayTest, SendsOneEncodedFormPerNumberAndJudgesEachByItsReply)
{
    WriteSettings("shop&co", "p=ss+word", "VexaShop");
    gateway.Queue(GatewayReply::Ok("status=0&msgid=1"));
    gateway.Queue(GatewayReply::Ok("status=0", 500)); // the gateway failed whatever it says
    gateway.Queue(GatewayReply::Ok("status=12&reason=no credit"));
    gateway.Queue(GatewayReply::Ok(""));
    gateway.Queue({GatewayReply::Drop, 200, {}, {}});
    auto manager = Make();
    manager->PutOutBox(Item(NormalTextViaHTTP, "50% off & more",
                            {"91234567", "+4420123", "81234567", "+1555", "+1666"},
                            "ABCDEFGHIJKLMN"));
    manager->PutOutBox(Item(NormalTextViaHTTP, "Hi", {"+1777"}));
    EXPECT_EQ(manager->CheckOutBox(), 0);

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/cgi-bin/sendsms");
    EXPECT_EQ(requests[0].Header("content-type"),
              "application/x-www-form-urlencoded; charset=ISO-8859-1");
    EXPECT_EQ(requests[0].body,
              "gw-username=shop%26co&gw-password=p%3Dss%2Bword&gw-from=ABCDEFGHIJK"
              "&gw-to=%2B6591234567&gw-coding=1&gw-text=50%25 off %26 more");
    EXPECT_TRUE(requests[1].body.contains("&gw-to=%2B4420123&"));
    EXPECT_TRUE(requests[5].body.contains("&gw-from=VexaShop&gw-to=%2B1777&"));

    const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
    ASSERT_EQ(written.size(), 6u);
    const QStringList numbers{"+6591234567", "+4420123", "+6581234567", "+1555", "+1666", "+1777"};
    const std::vector<int> success{1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].PhoneNum, numbers[qsizetype(i)]);
        EXPECT_EQ(written[i].Success, success[i]);
        EXPECT_EQ(written[i].AgentID, 42);
        EXPECT_EQ(written[i].TransactionType, 0);
        EXPECT_FALSE(written[i].DateTime.isValid());
        EXPECT_EQ(written[i].IMSI, i < 5 ? "ABCDEFGHIJK" : "VexaShop");
    }
    EXPECT_EQ(written[0].Message, "50% off & more");

    const QString log = DebugLog();
    EXPECT_TRUE(log.contains(
        "NOTE: Success sending SMS via HTTP. Form Data: gw-username=*****&gw-password=*****"
        "&gw-from=ABCDEFGHIJK&gw-to=%2B6591234567&gw-coding=1&gw-text=50%25 off %26 more"));
    EXPECT_TRUE(log.contains("Error sending SMS via HTTP to +6581234567. Error Code: "
                             "status=12&reason=no credit"));
    EXPECT_TRUE(log.contains("Error sending SMS via HTTP to +1555. Error Code: \r\n"));
    EXPECT_TRUE(log.contains(QString("Error sending SMS via HTTP to +1666. Error Code: %1\r\n")
                                 .arg(int(QNetworkReply::RemoteHostClosedError))));
    EXPECT_FALSE(log.contains("p=ss+word") || log.contains("p%3Dss") || log.contains("shop&co")
                 || log.contains("shop%26co"));
}

// Only the gateway's own "sent" counts: HTTP 200 and the reply's status field exactly 0. Anything
// else recorded as sent is an SMS the customer never gets, shown as delivered.
TEST_F(GatewayTest, OnlyAnHTTP200WithTheStatusFieldZeroIsASuccess)
{
    struct Case
    {
        const char *name;
        GatewayReply reply;
        int success;
    };
    const Case cases[] = {
        {"status=0", GatewayReply::Ok("status=0"), 1},
        {"status=0 among other fields, line ends", GatewayReply::Ok("msgid=77&status=0\r\n"), 1},
        {"status=01", GatewayReply::Ok("status=01"), 0},
        {"HTTP 500 whose page holds status=0",
         GatewayReply::Ok("<html><body>Internal error; status=0</body></html>", 500), 0},
        {"HTTP 500 saying status=0", GatewayReply::Ok("status=0", 500), 0},
        {"an empty body", GatewayReply::Ok(""), 0},
        {"status=0 only inside another field", GatewayReply::Ok("reason=status=0"), 0},
        {"status=10", GatewayReply::Ok("status=10&reason=no credit"), 0},
    };
    auto manager = Make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.Queue(c.reply);
        manager->PutOutBox(Item(NormalTextViaHTTP, "Hi", {"+6591234567"}));
        manager->CheckOutBox();
        const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].Success, c.success);
        EXPECT_EQ(written[0].PhoneNum, "+6591234567");
    }
    EXPECT_TRUE(DebugLog().contains("Error sending SMS via HTTP to +6591234567. Error Code: HTTP "
                                    "500 status=0"));
}

// A number written the way the area code's country writes it goes to the gateway in its
// international form; the form, the row and the log show that one number.
TEST_F(GatewayTest, ANationalNumberIsSentInItsInternationalForm)
{
    contacts->areaCode = "+44";
    for (int i = 0; i < 3; ++i)
        gateway.Queue(GatewayReply::Ok("status=0"));
    auto manager = Make();
    manager->PutOutBox(
        Item(NormalTextViaHTTP, "Hi", {"07700 900123", "0046701234567", "+447700900124"}));
    EXPECT_EQ(manager->CheckOutBox(), 0);
    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 3u);
    QStringList written;
    for (const HTTPSMS_TRANSACTION &row : rows.TakeAll())
        written << row.PhoneNum;
    const QStringList numbers{"+447700900123", "+46701234567", "+447700900124"};
    EXPECT_EQ(written, numbers);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(requests[size_t(i)].body.contains(
            QByteArray("&gw-to=" + QUrl::toPercentEncoding(numbers[i]) + "&")))
            << requests[size_t(i)].body.toStdString();
    EXPECT_TRUE(DebugLog().contains("gw-to=%2B447700900123"));
}

// An empty number would reach the gateway as the area code alone.
TEST_F(GatewayTest, ARecipientWithoutANumberIsNeverPostedAndLeavesAFailedRow)
{
    contacts->contacts
        = {{1, {"Ann", "", "+6591110001", true, {}}}, {2, {"Bob", "", "", true, {}}}};
    contacts->groups = {{10, {1, 2}}};
    auto manager = Make();
    JOB_HEADER header{"HTTPSMS", {}, SMSJobType, 1, UserOrigin, {}};
    manager->SubmitJob(header, SMS_JOB{0, {}, "To all", NormalTextViaHTTP, 0, {"", " "}});
    header.JobType = RecipientJobType;
    manager->SubmitJob(header,
                       RECIPIENT_JOB{"Members", NormalTextViaHTTP, 0, {{CRecipient::Group, 10}}});
    header.JobType = PersonalisedJobType;
    manager->SubmitJob(header,
                       RECIPIENT_JOB{"Dear you", NormalTextViaHTTP, 0, {{CRecipient::Contact, 2}}});
    manager->CheckOutBox();
    ASSERT_EQ(rows.GetCount(), 5);
    EXPECT_EQ(gateway.RequestCount(), 1) << "only Ann's number is posted";
    EXPECT_TRUE(gateway.Requests()[0].body.contains("&gw-to=%2B6591110001&"));
    QStringList written;
    for (const HTTPSMS_TRANSACTION &row : rows.TakeAll())
        written << QString("%1|%2|%3").arg(row.Message, row.PhoneNum).arg(row.Success);
    EXPECT_EQ(written, (QStringList{"To all||0", "To all||0", "Members|+6591110001|1", "Members||0",
                                    "Dear you||0"}));
    EXPECT_EQ(DebugLog().count("SMS via HTTP not sent: the recipient has no number"), 4);
}

TEST_F(GatewayTest, AGatewayNotSetUpFailsEachNumberWithARow)
{
    folder.WriteFile("General.ini", "[HTTPSMS]\nUsername=shop\nPassword=secret\n");
    CResourceHandler::GetInstance()->LoadSettings();
    auto manager = Make();
    manager->PutOutBox(Item(NormalTextViaHTTP, "Hi", {"+1", "+2"}));
    manager->CheckOutBox();
    const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].Success, 0);
    EXPECT_TRUE(DebugLog().contains(QString("Error sending SMS via HTTP to +2. Error Code: %1")
                                        .arg(int(QNetworkReply::ProtocolUnknownError))));
    QString balance;
    manager->GetBalance(balance);
    EXPECT_EQ(balance, "Error in sending request");
}

TEST_F(GatewayTest, EachNumberSentIsARowOfTheTransactionLog)
{
    CTransactionManager log;
    ASSERT_EQ(log.Init(), 0);
    CResourceHandler::GetInstance()->SetTransactionManager(&log);
    gateway.Queue(GatewayReply::Ok("status=3"));
    HTTPSMSServices services; // the program's own sink
    services.systemProxy = false;
    CHTTPSMSManager manager(services);
    manager.PutOutBox(Item(NormalTextViaHTTP, "Hi", {"+1", "+2"}, "Shop"));
    manager.CheckOutBox();
    CResourceHandler::GetInstance()->SetTransactionManager(nullptr);

    ASSERT_EQ(log.GetLastTransactionID(), 2);
    CTransactionQueryResult first;
    CTransactionQueryResult second;
    ASSERT_EQ(log.GetRecord(1, first), 0);
    ASSERT_EQ(log.GetRecord(2, second), 0);
    EXPECT_EQ(first.PhoneNum, "+1");
    EXPECT_EQ(first.Success, 0);
    EXPECT_EQ(second.Success, 1);
    EXPECT_EQ(second.Message, "Hi");
    EXPECT_EQ(second.IMSI, "Shop");
    EXPECT_EQ(second.AgentID, 42);
}

// While the transaction log cannot write its rows (a full disk) the gateway sends nothing, so no
// SMS goes out unrecorded. The hold is looked at before every number: the rest of a pass waits,
// in its order, ahead of what was queued later.
TEST_F(GatewayTest, TheLogsHoldStopsTheSendingAtTheNextNumberAndItGoesOnAfter)
{
    auto manager = Make();
    manager->PutOutBox(Item(NormalTextViaHTTP, "Hi", {"+1", "+2"}));
    sendingHeld = [] { return true; };
    manager->CheckOutBox();
    EXPECT_EQ(gateway.RequestCount(), 0);

    // The first row fails to be written: the hold begins before the second number.
    sendingHeld = [this] { return rows.GetCount() >= 1; };
    manager->CheckOutBox();
    EXPECT_EQ(gateway.RequestCount(), 1);
    manager->PutOutBox(Item(NormalTextViaHTTP, "Later", {"+3"}));
    manager->CheckOutBox();
    EXPECT_EQ(gateway.RequestCount(), 1);

    sendingHeld = nullptr;
    manager->CheckOutBox();
    QStringList sent;
    for (const HTTPSMS_TRANSACTION &row : rows.TakeAll())
        sent << row.PhoneNum + " " + row.Message;
    EXPECT_EQ(sent, QStringList({"+1 Hi", "+2 Hi", "+3 Later"}));
    EXPECT_EQ(gateway.RequestCount(), 3);
}

TEST_F(GatewayTest, TextIsEscapedForTheFormOrSentAsHexadecimalUnits)
{
    struct Case
    {
        const char *name;
        quint8 dcs;
        QString text;
        QByteArray tail; // the form after "&gw-to=..."
    };
    const std::vector<Case> cases{
        {"type 4 as UTF-16 units", UnicodeTextViaHTTP, "Hi", "&gw-coding=3&gw-url-text=00480069"},
        {"type 4 beyond Latin-1", UnicodeTextViaHTTP, QString::fromUtf8("€a"),
         "&gw-coding=3&gw-url-text=20AC0061"},
        {"five characters escaped, others as they are", NormalTextViaHTTP, "a+b$c:d =?#",
         "&gw-coding=1&gw-text=a%2Bb%24c%3Ad =?#"},
        {"ISO-8859-1 percent-encoded", NormalTextViaHTTP, QString::fromUtf8("café ÿ"),
         "&gw-coding=1&gw-text=caf%E9 %FF"},
        {"line breaks percent-encoded", NormalTextViaHTTP, "a\r\nb\tc",
         "&gw-coding=1&gw-text=a%0D%0Ab%09c"},
    };
    auto manager = Make();
    // The form path is the one the interface started with, as are server, port and account.
    WriteSettings("other", "other", "VexaShop", "changed/path");
    for (const Case &c : cases)
        manager->PutOutBox(Item(c.dcs, c.text, {"+1"}));
    manager->CheckOutBox();
    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(requests[i].path, "/cgi-bin/sendsms");
        EXPECT_TRUE(requests[i].body.startsWith("gw-username=shop&gw-password=secret&"));
        EXPECT_TRUE(
            requests[i].body.endsWith(QByteArray(QByteArray("&gw-to=%2B1") + cases[i].tail)))
            << requests[i].body.toStdString();
    }
}

// A plain text goes in the form's ISO-8859-1. A character that set lacks would reach the phone as
// another one (U+0126's low byte is even "&", which would start a new field): such a text is not
// sent, and its row and log line say so, while the same text as Unicode goes whole.
TEST_F(GatewayTest, APlainTextTheCharacterSetCannotCarryFailsWithARowAndTheReason)
{
    const QString text = QString::fromUtf8("Price 5€ ") + QChar(0x0126);
    auto manager = Make();
    manager->PutOutBox(Item(NormalTextViaHTTP, text, {"+6591234567"}));
    manager->PutOutBox(Item(UnicodeTextViaHTTP, text, {"+6591234567"}));
    manager->CheckOutBox();

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body.endsWith("&gw-coding=3&gw-url-text=0050007200690063006500200035"
                                          "20AC00200126"));
    const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].Success, 0);
    EXPECT_EQ(written[0].Message, text);
    EXPECT_EQ(written[0].PhoneNum, "+6591234567");
    EXPECT_TRUE(written[0].Reason.contains("cannot carry")) << written[0].Reason.toStdString();
    EXPECT_EQ(written[1].Success, 1);
    EXPECT_TRUE(DebugLog().contains(
        "SMS via HTTP to +6591234567 not sent: the text has characters that Normal Text "
        "(ISO-8859-1) cannot carry; send it as Unicode Text via HTTP"));
}

// With UseTLS=1 the gateway is spoken to over HTTPS on the configured port, its certificate
// checked: the account's name and password reach only a gateway that proves who it is, and never
// travel in the clear, not even to a gateway that speaks plain HTTP.
TEST_F(GatewayTest, UseTLSSendsOverHTTPSOnlyToAGatewayWhoseCertificateVerifies)
{
    QString error;
    const auto good = vexa::testing::TestCertificate::Make(folder.Path(), "IP:127.0.0.1", &error);
    ASSERT_FALSE(good.certificate.isNull()) << error.toStdString();
    const auto otherName
        = vexa::testing::TestCertificate::Make(folder.Path(), "DNS:elsewhere.invalid", &error);
    ASSERT_FALSE(otherName.certificate.isNull()) << error.toStdString();
    struct Case
    {
        const char *name;
        std::optional<vexa::testing::TestCertificate> served; // none: the plain HTTP gateway
        bool trusted;
        bool sent;
    };
    const Case cases[] = {
        {"a trusted certificate for its address", good, true, true},
        {"a certificate no authority vouches for", good, false, false},
        {"a trusted certificate for another name", otherName, true, false},
        {"a gateway that speaks plain HTTP", std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<vexa::testing::HttpGateway> tlsGateway;
        if (c.served)
            tlsGateway.emplace(*c.served);
        const quint16 port = tlsGateway ? tlsGateway->Port() : gateway.Port();
        const int plainBefore = gateway.RequestCount();
        folder.WriteFile("General.ini",
                         QString("[HTTPSMS]\nUsername=shop\nPassword=secret\nServer=127.0.0.1\n"
                                 "Object=cgi-bin/sendsms\nPort=%1\nUseTLS=1\n")
                             .arg(port)
                             .toUtf8());
        CResourceHandler::GetInstance()->LoadSettings();
        trusted = c.trusted ? QList<QSslCertificate>{c.served->certificate}
                            : QList<QSslCertificate>{};
        if (tlsGateway)
            tlsGateway->SetDefaultReply(GatewayReply::Ok("status=0&total_credit_bal=12.50&"));
        // A plain gateway never answers the TLS greeting: the time-out ends those calls.
        auto manager = Make(c.served ? std::chrono::seconds(10) : std::chrono::seconds(2));
        manager->PutOutBox(Item(NormalTextViaHTTP, "Hi", {"+6591234567"}));
        manager->CheckOutBox();
        QString balance;
        manager->GetBalance(balance);

        const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].Success, c.sent ? 1 : 0);
        EXPECT_EQ(balance, c.sent ? "12.50" : "Error in sending request");
        if (tlsGateway) {
            ASSERT_EQ(tlsGateway->RequestCount(), c.sent ? 2 : 0);
            if (c.sent)
                EXPECT_TRUE(tlsGateway->Requests()[0].body.startsWith(
                    "gw-username=shop&gw-password=secret&"));
        }
        EXPECT_EQ(gateway.RequestCount(), plainBefore) << "nothing in the clear";
    }
    EXPECT_TRUE(DebugLog().contains(QString("Error sending SMS via HTTP to +6591234567. Error "
                                            "Code: %1")
                                        .arg(int(QNetworkReply::SslHandshakeFailedError))));
}

TEST_F(GatewayTest, ContactsAreAskedForTheirSubscriptionAndNamedInTheText)
{
    contacts->contacts = {{1, {"Ann Lee", "Ann", "91111111", true, "VIP"}},
                          {2, {"Bob", "", "92222222", false, {}}}};
    auto manager = Make();
    const QString text = "Hi <Name> at <Number> <<Remarks>>";
    manager->PutOutBox(Item(NormalTextViaHTTP, text, {"91111111", "92222222", "93333333"}));
    manager->PutOutBox(Item(NormalTextViaHTTP, text, {"92222222"}, {}, 1));
    manager->CheckOutBox();

    const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
    ASSERT_EQ(written.size(), 3u); // Bob skipped unless the item ignores subscriptions
    EXPECT_EQ(written[0].Message, "Hi Ann Lee at 91111111 VIP");
    EXPECT_EQ(written[1].Message, text); // nobody has the number: left as typed
    EXPECT_EQ(written[1].PhoneNum, "+6593333333");
    EXPECT_EQ(written[2].Message, "Hi Bob at 92222222 ");
    EXPECT_EQ(gateway.RequestCount(), 3);
    EXPECT_EQ(DebugLog().count("6592222222"), 1); // the skipped send left no line

    contacts->useFirstName = true;
    QString personal = "<Name>/<Name>";
    manager->PersonalizeMessageByUserID(personal, 1);
    EXPECT_EQ(personal, "Ann/Ann");
    contacts->contacts[1].firstName.clear();
    contacts->contacts[1].name = "Christopher Columbus";
    personal = "<Name>";
    manager->PersonalizeMessageByUserID(personal, 1);
    EXPECT_EQ(personal, "Christopher") << "a name over 18 is cut at its first blank";
}

// The program's gateway learns the tag texts from the scheduler's template editor, the one the
// message editors insert them from.
TEST_F(GatewayTest, TheProgramsGatewayFillsTheTemplateEditorsNameAndNumberTags)
{
    contacts->contacts = {{1, {"Ann Lee", "", "91111111", true, {}}}};
    CScheduler scheduler;
    ASSERT_EQ(0, scheduler.Init());
    CResourceHandler::GetInstance()->SetScheduler(&scheduler);
    HTTPSMSServices services;
    services.contacts = contacts;
    services.addTransaction = [this](const HTTPSMS_TRANSACTION &row) { rows.Add(row); };
    services.systemProxy = false;
    CHTTPSMSManager manager(std::move(services));
    manager.PutOutBox(Item(NormalTextViaHTTP, "Hi {Name} at {Mobile}", {"91111111"}));
    manager.CheckOutBox();
    CResourceHandler::GetInstance()->SetScheduler(nullptr);
    scheduler.CleanUp();

    const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Message, "Hi Ann Lee at 91111111");
    EXPECT_TRUE(gateway.Requests()[0].body.endsWith("&gw-text=Hi Ann Lee at 91111111"));
}

TEST_F(GatewayTest, JobsBecomeOutboxItemsOfTheirNumbers)
{
    contacts->contacts = {{1, {"A", "", "+1001", true, {}}},
                          {2, {"B", "", "+1002", true, {}}},
                          {3, {"C", "", "+1003", true, {}}},
                          {4, {"D", "", "", true, {}}}};
    contacts->groups = {{10, {1, 2}}};
    JOB_HEADER header;
    header.InterfaceName = "HTTPSMS";
    header.SubmitTime = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    header.IgnoreDNC = 1;
    header.Origin = UserOrigin;
    header.SenderID = "Shop";
    RECIPIENT_JOB recipients{"Dear <Name>",
                             NormalTextViaHTTP,
                             NormalPriority,
                             {{CRecipient::Contact, 3},
                              {CRecipient::Contact, 2},
                              {CRecipient::Group, 10},
                              {CRecipient::Contact, 4}}};
    SMS_JOB sms{7, "req-1", "Hello", UnicodeTextViaHTTP, HighPriority, {"+1", "+1", "2"}};

    struct Case
    {
        const char *name;
        int jobType;
        JOB_BODY body;
        std::vector<QStringList> numbers; // per item
        QStringList texts;
        int code = 0;
    };
    const std::vector<Case> cases{
        // The contacts' run reversed; member 2 of the group already taken.
        {"type 1", RecipientJobType, recipients, {{"+1002", "+1003", "+1001"}}, {"Dear <Name>"}},
        // The contact without a mobile stays in as an empty number: its send fails with a row.
        {"type 6: one item per contact reached, duplicates kept",
         PersonalisedJobType,
         recipients,
         {{"+1003"}, {"+1002"}, {"+1001"}, {"+1002"}, {""}},
         {"Dear C", "Dear B", "Dear A", "Dear B", "Dear D"}},
        {"type 3 unchanged", SMSJobType, sms, {{"+1", "+1", "2"}}, {"Hello"}},
        {"type 2 refused", DeleteSIMJobType, TERMINAL_JOB{}, {}, {}, CExtInterface::JobRefused},
        {"type 1 with another body refused",
         RecipientJobType,
         sms,
         {},
         {},
         CExtInterface::JobRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        header.JobType = c.jobType;
        HTTPSMSServices services;
        services.contacts = contacts;
        services.msgTag = [](int id) { return id == 1 ? QString("<Name>") : QString(); };
        QueueRecordingManager manager(services);
        EXPECT_EQ(manager.SubmitJob(header, c.body), c.code);
        ASSERT_EQ(manager.queued.size(), c.numbers.size());
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            const SMS_ITEM &item = manager.queued[i];
            EXPECT_EQ(item.Numbers, c.numbers[i]);
            EXPECT_EQ(item.Message, c.texts[qsizetype(i)]);
            EXPECT_EQ(item.SubmitTime, header.SubmitTime);
            EXPECT_EQ(item.IgnoreDNC, 1);
            EXPECT_EQ(item.Origin, UserOrigin);
            EXPECT_EQ(item.SenderID, "Shop");
        }
    }
    QueueRecordingManager manager;
    header.JobType = SMSJobType;
    manager.SubmitJob(header, sms);
    ASSERT_EQ(manager.queued.size(), 1u);
    EXPECT_EQ(manager.queued[0].JobID, 7);
    EXPECT_EQ(manager.queued[0].Requester, "req-1");
    EXPECT_EQ(manager.queued[0].DCS, UnicodeTextViaHTTP);
    EXPECT_EQ(manager.queued[0].Priority, HighPriority);
}

TEST_F(GatewayTest, BalanceIsReadFromTheReplyOrReportedAsAnError)
{
    struct Case
    {
        const char *name;
        GatewayReply reply;
        QString result;
    };
    const std::vector<Case> cases{
        {"value before the next field", GatewayReply::Ok("a=1&total_credit_bal=120.50&cur=SGD"),
         "120.50"},
        {"empty value", GatewayReply::Ok("total_credit_bal=&"), ""},
        {"no field after it", GatewayReply::Ok("total_credit_bal=120.50"),
         "Error in retrieving balance. Code 2."},
        {"no key", GatewayReply::Ok("status=5"), "Error in retrieval balance. Code 1."},
        {"no answer", {GatewayReply::Drop, 200, {}, {}}, "Error in sending request"},
    };
    auto manager = Make();
    // The balance takes the account as it is now, not as it was when the interface started.
    WriteSettings("new user", "new&pass", "VexaShop");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.Queue(c.reply);
        QString result = "unchanged";
        manager->GetBalance(result);
        EXPECT_EQ(result, c.result);
    }
    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests[0].path, "/cgi-bin/requestbalance");
    EXPECT_EQ(requests[0].body, "gw-username=new%20user&gw-password=new%26pass");
    EXPECT_TRUE(DebugLog().contains("NOTE: HTTPSMS Balance: a=1&total_credit_bal=120.50&cur=SGD"));
}

TEST_F(GatewayTest, OutboxThreadSendsWhatIsQueuedAndCleanUpLetsItsPassFinish)
{
    gateway.Queue({GatewayReply::Silent, 200, {}, {}}); // holds the second pass's request
    auto manager = Make(std::chrono::milliseconds(500));
    ASSERT_EQ(manager->Init("EIM.ini"), 0);
    JOB_HEADER header;
    header.InterfaceName = "HTTPSMS";
    header.JobType = SMSJobType;
    manager->SubmitJob(header, SMS_JOB{0, {}, "one", NormalTextViaHTTP, 0, {"+1", "+2"}});
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return gateway.RequestCount() == 1; }));

    manager->CleanUp(); // returns once the pass in progress is done
    EXPECT_EQ(gateway.RequestCount(), 2);
    const std::vector<HTTPSMS_TRANSACTION> written = rows.TakeAll();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].Success, 0); // the silent gateway: no answer within the time-out
    EXPECT_EQ(written[1].Success, 1);
    EXPECT_TRUE(DebugLog().endsWith("NOTE: HTTPSMSOutBox Thread exited\r\n"));

    manager->PutOutBox(Item(NormalTextViaHTTP, "late", {"+3"}));
    manager.reset();
    EXPECT_EQ(gateway.RequestCount(), 2);
}

// The program's gateway keeps its jobs in the send queue: SMS still waiting at an exit are
// counted as pending, go out at the next start, and leave the queue with their rows; one that
// was being posted when the program died is recorded "unconfirmed" and never posted again, and
// one it had only taken goes out.
TEST_F(GatewayTest, QueuedSmsSurviveAnExitAndGoOutAtTheNextStart)
{
    CTransactionManager log;
    ASSERT_EQ(log.Init(), 0);
    CResourceHandler::GetInstance()->SetTransactionManager(&log);
    HTTPSMSServices services; // the program's own sink and queue
    services.systemProxy = false;
    services.durableQueue = true;
    services.period = std::chrono::milliseconds(20);
    services.sendingHeld = [] { return true; }; // nothing goes out in the first run
    JOB_HEADER header;
    header.InterfaceName = "HTTPSMS";
    header.JobType = SMSJobType;
    {
        CHTTPSMSManager first(services);
        ASSERT_EQ(first.Init("EIM.ini"), 0);
        ASSERT_EQ(first.SubmitJob(header,
                                  SMS_JOB{0, {}, "Sale", NormalTextViaHTTP, 0, {"+1", "+2", "+3"}}),
                  0);
        std::vector<int> perDevice;
        EXPECT_EQ(first.GetPendingCount(perDevice), 3);
        first.CleanUp();
    }
    EXPECT_EQ(gateway.RequestCount(), 0);
    // As if the program had died while posting to +1, having taken +2 to post next.
    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("HTTPSMS", entries));
    ASSERT_EQ(entries.size(), 3u);
    const QString died = QStringLiteral("this-pc:4242:0badcafe");
    ASSERT_TRUE(vexa::platform::SerialisedWrite::Run(
        vexa::platform::Database::MainSource, "SendQueue", [&] {
            const auto taken = CSendQueue::Take({entries[0].item.QueueID, entries[1].item.QueueID},
                                                QString(), nullptr, died);
            return taken ? CSendQueue::MarkOnModem({entries[0].item.QueueID}, QString(), nullptr,
                                                   died)
                         : taken;
        }));

    services.sendingHeld = nullptr;
    CHTTPSMSManager second(services);
    ASSERT_EQ(second.Init("EIM.ini"), 0);
    std::vector<int> perDevice;
    EXPECT_TRUE(vexa::test::WaitUntil(
        [&] { return second.GetPendingCount(perDevice) == 0 && log.GetLastTransactionID() == 3; }));
    second.CleanUp();
    CResourceHandler::GetInstance()->SetTransactionManager(nullptr);

    EXPECT_EQ(gateway.RequestCount(), 2);
    QStringList recorded;
    for (long id = 1; id <= log.GetLastTransactionID(); ++id) {
        CTransactionQueryResult row;
        ASSERT_EQ(log.GetRecord(id, row), 0);
        recorded << row.PhoneNum + "|" + QString::number(row.Success) + "|" + row.Reason;
    }
    recorded.sort();
    EXPECT_EQ(recorded, QStringList({"+1|0|unconfirmed", "+2|1|", "+3|1|"}));
    log.CleanUp();
}
