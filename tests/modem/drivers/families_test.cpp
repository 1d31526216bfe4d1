// The iWOW, Telton and text-mode families run the one send loop and decoder with their profiles:
// each must say exactly its own dialogue to a modem (checked on the simulator's transcript, with
// the pauses shortened in proportion), keep its confirmation waits, and keep the faults of the old
// drivers mended: text mode writing numbers and texts raw, reading text lines as responses, and
// Telton ignoring the pause and the forbidden period.
#include "modem/iwow3800gsmterminal.h"
#include "modem/teltonterminal.h"
#include "modem/wcgsmterminal.h"
#include "modemsim/smspdu.h"
#include "platform/clock.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

using namespace std::chrono_literals;
using vexa::modemsim::TranscriptEntry;
using vexa::test::WaitUntil;

namespace {

class FamilyTest : public vexa::test::TerminalTest
{
public:
    // The driver of a family, its profile's pauses divided by divisor.
    template <class Driver>
    void Use(ModemProfile profile, const QString &modelName, int divisor = 10)
    {
        profile.Shorten(divisor);
        m_profile = profile;
        model = modelName;
        make = [this](const GSMTerminalServices &s) -> std::unique_ptr<CWcPDUGSMTerminal> {
            return std::make_unique<Driver>(s, m_profile);
        };
    }

protected:
    const ModemProfile &Profile() const { return m_profile; }
    QStringList Commands() const
    {
        QStringList out;
        for (const QByteArray &line : modem.CommandLines())
            out << QString::fromLatin1(line);
        return out;
    }
    // The first write of the terminal at or after `from` that holds the bytes.
    std::optional<TranscriptEntry> Written(const QByteArray &bytes, qsizetype from = 0) const
    {
        const auto transcript = modem.Transcript();
        for (qsizetype i = from; i < transcript.size(); ++i)
            if (!transcript[i].fromModem && transcript[i].bytes.contains(bytes))
                return transcript[i];
        return std::nullopt;
    }
    QByteArray Pdu(const QString &sender, const QString &text, bool concat = false) const
    {
        vexa::modemsim::IncomingSms sms;
        sms.sender = sender;
        sms.text = concat ? QString(200, 'c') : text;
        sms.concatenated = concat;
        return vexa::modemsim::SmsPdu::EncodeDeliver(sms, "+4591000000", 1).first();
    }

private:
    ModemProfile m_profile;
};

// One contact, "Ann Lee" on Known, with five remarks; tags 1, 2 and 10 to 14 are "<Name>",
// "<Number>" and "<R1>" to "<R5>".
class TagDirectory : public IGatewayContacts
{
public:
    static inline const QString Known = QStringLiteral("+4587654321");
    static QString Tag(int id)
    {
        if (id == 1)
            return "<Name>";
        if (id == 2)
            return "<Number>";
        return id >= 10 && id <= 14 ? QString("<R%1>").arg(id - 9) : QString();
    }
    bool FindUserIDByMobile(long &userID, const QString &mobile) override
    {
        userID = 7;
        return mobile == Known;
    }
    bool IsSMSSubscribed(long) override { return true; }
    bool GetUseFirstName() override { return false; }
    bool GetFirstNameByUserID(long, QString &) override { return false; }
    bool GetNameByUserID(long, QString &name) override
    {
        name = "Ann Lee";
        return true;
    }
    void ReplaceContactTags(QString &message, long) override { message.replace("<<Field>>", "F"); }
    QString GetDefaultAreaCode() override { return {}; }
    void GetGroupMobiles(long, std::vector<QString> &) override {}
    void GetGroupMemberIDs(long, std::vector<long> &) override {}
    bool GetMobileByUserID(long, QString &) override { return false; }
    void GetContactRemarks(long, QString (&remarks)[5]) override
    {
        const char *texts[] = {"first remark", "second", "third", "fourth", "fifth remark"};
        for (int k = 0; k < 5; ++k)
            remarks[k] = texts[k];
    }
};

QStringList Expected(const ModemProfile &profile)
{
    QStringList out{"AT"};
    if (!profile.characterSets.isEmpty()) // the first set, which the simulator takes
        out << "AT+CSCS=\"" + QString::fromLatin1(profile.characterSets.front()) + "\"";
    for (const auto &step : profile.opening) {
        out << QString::fromLatin1(step.command.trimmed());
        // The simulator stores new messages: the read ones are listed after the indications.
        if (!step.fallback.isEmpty() && !profile.listRead.isEmpty())
            out << QString::fromLatin1(profile.listRead.trimmed());
    }
    return out;
}

} // namespace

// One case per family: its driver, its model, what its part's two writes hold.
struct FamilyCase
{
    const char *name;
    std::function<void(FamilyTest &)> use;
    QByteArray head, body;
};

const FamilyCase Families[] = {
    {"iWOW", [](FamilyTest &t) { t.Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), "iWOW"); },
     "AT+CMGS=", "\x1a"},
    {"Telton", [](FamilyTest &t) { t.Use<CTeltonTerminal>(ModemProfile::Telton(), "Undefined"); },
     "AT+CMGS=", "\x1a"},
    {"TextMode",
     [](FamilyTest &t) {
         t.Use<CWcGSMTerminal>(ModemProfile::TextMode(true), "WAVECOM WIRELESS CPU");
     },
     "AT+CMGS=+4587654321\r", "Hello there\x1a"},
};

class FamilyDialogueTest : public FamilyTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FamilyDialogueTest, OpensSendsAPartInTwoWritesAndCloses)
{
    const FamilyCase &c = Families[GetParam()];
    c.use(*this);
    Open();
    const qsizetype opened = Commands().size();
    EXPECT_EQ(Commands(), Expected(Profile()));
    terminal->PutOutBox(Item("Hello there", {"+4587654321"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }, 10s));
    EXPECT_EQ(Rows()[0].Success, 1);
    ASSERT_EQ(modem.SentMessages().size(), 1);
    EXPECT_EQ(modem.SentMessages()[0].number, "+4587654321");
    EXPECT_EQ(modem.SentMessages()[0].text, "Hello there");
    // The part's two writes, the second once the part pause has passed.
    const auto head = Written(c.head);
    ASSERT_TRUE(head) << modem.TranscriptText().toStdString();
    const auto body = Written(c.body);
    ASSERT_TRUE(body);
    // Arrival times carry the simulator's reading delay: a tenth of the pause is allowed.
    EXPECT_GE(body->at - head->at, Profile().partPause * 9 / 10);
    EXPECT_FALSE(head->bytes.contains('\x1a')) << "the body went with the command line";
    Stop();
    const QStringList after = Commands().mid(opened);
    ASSERT_EQ(after.size(), 2) << after.join(" | ").toStdString();
    EXPECT_TRUE(after[0].startsWith("AT+CMGS="));
    EXPECT_EQ(after[1], "AT+CNMI=0,0,0,0,0");
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyDialogueTest, ::testing::Range(0, 3),
                         [](const auto &info) { return std::string(Families[info.param].name); });

class ConfirmationWaitTest : public FamilyTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ConfirmationWaitTest, AnAnswerAfterThirtyWaitsButWithinThirtyFiveIsInTimeForIWowAndTelton)
{
    // The answer comes after 32.5 waits of 50 ms. The two-write families wait 35 and take it in
    // time; the reference family waits 30 and takes it only while draining the line.
    switch (GetParam()) {
    case 0:
        Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), "iWOW", 20);
        break;
    case 1:
        Use<CTeltonTerminal>(ModemProfile::Telton(), "Undefined", 20);
        break;
    default:
        Use<CWcPDUGSMTerminal>(ModemProfile::WcPdu(), "WAVECOM MODEM", 20);
        break;
    }
    const bool inTime = GetParam() < 2;
    ASSERT_EQ(Profile().timings.confirmationWait, 50ms);
    Open();
    modem.SetCommandDelay("AT+CMGS", 1625ms);
    terminal->PutOutBox(Item("slow", {"+4587654321"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }, 10s));
    EXPECT_EQ(Rows()[0].Success, 1);
    EXPECT_EQ(Logged().filter("Late answer to AT+CMGS=").isEmpty(), inTime);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ConfirmationWaitTest, ::testing::Values(0, 1, 2), [](const auto &info) {
        return std::string(info.param == 0 ? "iWOW" : info.param == 1 ? "Telton" : "PDU");
    });

class IWowModelTest : public FamilyTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(IWowModelTest, ReadsTheEmptyLineBeforeAPduOnlyForTheModelIWow)
{
    const QString model = GetParam();
    const bool blank = model == "iWOW";
    Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), model);
    Open();
    const QByteArray pdu = Pdu("+4511111111", "hello iwow");
    modem.Emit("\r\n+CMT: ," + QByteArray::number(pdu.size() / 2 - 8)
               + (blank ? "\r\n\r\n" : "\r\n") + pdu + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1; }));
    EXPECT_EQ(Posted()[0].Sender, "+4511111111");
    EXPECT_EQ(Posted()[0].Message, "hello iwow");
}

INSTANTIATE_TEST_SUITE_P(Families, IWowModelTest, ::testing::Values("iWOW", "Sierra Wireless"),
                         [](const auto &info) {
                             return QString(info.param).remove(' ').toStdString();
                         });

class IWowNoticeTest : public FamilyTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(IWowNoticeTest, ShowsTheNoticeOnlyWithShowIncomingAlertOne)
{
    const int alert = GetParam();
    services.showIncomingAlert = [alert] { return alert; };
    Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), "iWOW");
    Open();
    ASSERT_TRUE(modem.InjectSms({"+4522222222", "hi", vexa::modemsim::Coding::Gsm7, {}, false}));
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1 && Rows().size() == 1; }));
    EXPECT_EQ(Rows()[0].TransactionType, 1);
    // The pass that handed it on ends with its notice, if any; the next passes have none.
    EXPECT_EQ(WaitUntil([&] { return notified == 1; }, 300ms), alert == 1);
}

INSTANTIATE_TEST_SUITE_P(Families, IWowNoticeTest, ::testing::Values(0, 1, 2));

TEST_F(FamilyTest, IWowQueriesTheOperatorOnceAndReopensEvery501CyclesWithAutoReopenCOM)
{
    gsmTerminalSettings = "AutoReopenCOM=1\nCheckSignal=0\nAutoDelete=0\n";
    Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), "iWOW");
    Open();
    auto *iwow = dynamic_cast<CIWow3800GSMTerminal *>(terminal.get());
    ASSERT_NE(iwow, nullptr);
    EXPECT_EQ(iwow->QueryOperator(), 0);
    EXPECT_EQ(Commands().count("AT+COPS?"), 1);
    // Every 501st inbox cycle of 5 ms: closed and reopened.
    ASSERT_TRUE(WaitUntil([&] { return Logged().contains("Reopening COM port 1 SUCCESS"); }, 20s));
    EXPECT_TRUE(Logged().contains("Closing COM port 1"));
}

TEST_F(FamilyTest, IWowWithoutAutoReopenCOMIsNotReopened)
{
    gsmTerminalSettings = "CheckSignal=0\nAutoDelete=0\n";
    Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), "iWOW");
    Open();
    EXPECT_FALSE(WaitUntil([&] { return Logged().contains("Closing COM port 1"); }, 4s));
    EXPECT_EQ(terminal->GetAutoReopenCOM(), 0);
}

TEST_F(FamilyTest, TeltonFillsTagsInEachPartAndRowsKeepTheQueuedText)
{
    services.contacts = std::make_shared<TagDirectory>();
    services.msgTag = TagDirectory::Tag;
    Use<CTeltonTerminal>(ModemProfile::Telton(), "Undefined", 20);
    Open();
    const QString text = "Hi <Name> (<Number>) <R1>/<R5> <<Field>>";
    terminal->PutOutBox(Item(text, {TagDirectory::Known, "+4500000001"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }, 10s));
    const auto sent = modem.SentMessages();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].text,
              "Hi Ann Lee (" + TagDirectory::Known + ") first remark/fifth remark <<Field>>");
    EXPECT_EQ(sent[1].text, text) << "a number nobody holds: sent as queued";
    for (const GSM_TRANSACTION &row : Rows())
        EXPECT_EQ(row.Message, text);
}

TEST_F(FamilyTest, TeltonSendsNothingWhilePausedOrHeldAndShowsItsBatch)
{
    Use<CTeltonTerminal>(ModemProfile::Telton(), "Undefined", 20);
    Open();
    terminal->Pause();
    terminal->PutOutBox(Item("paused", {"+4511111111", "+4522222222"}));
    std::vector<QString> traffic;
    ASSERT_TRUE(WaitUntil([&] {
        terminal->GetTraffic(traffic);
        return traffic.size() == 2 && terminal->GetOutBoxCount() == 0;
    }));
    EXPECT_FALSE(WaitUntil([&] { return !modem.SentMessages().isEmpty(); }, 300ms));
    held = true;
    terminal->Resume();
    EXPECT_FALSE(WaitUntil([&] { return !modem.SentMessages().isEmpty(); }, 300ms));
    terminal->GetTraffic(traffic);
    EXPECT_EQ(traffic, (std::vector<QString>{"+4511111111", "+4522222222"}));
    held = false;
    ASSERT_TRUE(WaitUntil([&] { return modem.SentMessages().size() == 2; }, 10s));
}

TEST_F(FamilyTest, TeltonLeavesNoTraceOfACallAndChecksTheSignalEveryTwentyFirstCycle)
{
    gsmTerminalSettings = "CheckSignal=1\nAutoDelete=0\n";
    // Inbox cycles of 30 ms: the signal queries come after 21 and 42 cycles.
    Use<CTeltonTerminal>(ModemProfile::Telton(), "Undefined", 100);
    const auto start = std::chrono::steady_clock::now();
    Open();
    modem.InjectCall("+4533333333");
    ASSERT_TRUE(WaitUntil([&] { return Commands().count("AT+CSQ") == 2; }, 10s));
    const auto transcript = modem.Transcript();
    std::vector<std::chrono::steady_clock::time_point> queries;
    for (const TranscriptEntry &entry : transcript)
        if (!entry.fromModem && entry.bytes.contains("AT+CSQ"))
            queries.push_back(entry.at);
    ASSERT_EQ(queries.size(), 2u);
    const auto period = Profile().timings.inboxPeriod;
    EXPECT_GE(queries[0] - start, period * 20);
    EXPECT_GE(queries[1] - queries[0], period * 20);
    EXPECT_EQ(terminal->GetSignal(), 17);
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(Commands().contains("ATH"));
    EXPECT_FALSE(Commands().contains("AT+CLIP=1"));
}

TEST_F(FamilyTest, TextModeRefusesNumbersTextsAndTypesItCannotWriteSafely)
{
    Use<CWcGSMTerminal>(ModemProfile::TextMode(false), "WAVECOM MODEM");
    Open();
    struct Case
    {
        QString text, number;
        int type;
        const char *why;
    };
    const Case cases[] = {
        {"ok", "+45876\r54321", 0, "the number is not valid"},
        {"ok", "AT+CMGD=1,4", 0, "the number is not valid"},
        {QString("stop\x1a") + "AT+CMGD=1,4", "+4511111111", 0, "control character U+001A"},
        {QString("esc\x1b"), "+4522222222", 0, "control character U+001B"},
        {QString("high ") + QChar(0x011A), "+4533333333", 0, "U+011A"},
        {"data", "+4544444444", 1, "message type 1"},
        {"unicode", "+4555555555", 2, "message type 2"},
    };
    for (const Case &c : cases)
        terminal->PutOutBox(Item(c.text, {c.number}, c.type));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == std::size(cases); }));
    for (const GSM_TRANSACTION &row : Rows())
        EXPECT_EQ(row.Success, 0) << row.PhoneNum.toStdString();
    for (const Case &c : cases)
        EXPECT_FALSE(Logged().filter(c.why).isEmpty()) << c.why;
    EXPECT_FALSE(Commands().join('\n').contains("AT+CMGS")) << "nothing was written";
    EXPECT_TRUE(modem.SentMessages().isEmpty());
}

TEST_F(FamilyTest, TextModeWritesNoTextAfterARefusedCommandLineAndRetriesAsTheModemPathDoes)
{
    vexa::platform::FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    vexa::platform::ScopedClock useClock{&clock};
    retries = 2;
    Use<CWcGSMTerminal>(ModemProfile::TextMode(false), "WAVECOM MODEM");
    Open();
    // Refused for good in place of the prompt: one failure row, the text never written.
    modem.SetPromptRefusal(304, 1);
    terminal->PutOutBox(Item("never typed", {"+4511111111"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));
    EXPECT_EQ(Rows()[0].Success, 0);
    EXPECT_FALSE(Written("never typed"));
    // Refused for now: a row per try, taken at the retry after 30 s.
    modem.SetPromptRefusal(42, 1);
    terminal->PutOutBox(Item("later", {"+4522222222"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_FALSE(Written("later"));
    clock.AdvanceSecs(30);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3; }));
    EXPECT_EQ(OutgoingRows(), (std::vector<std::pair<QString, int>>{
                                  {"+4511111111", 0}, {"+4522222222", 0}, {"+4522222222", 1}}));
    for (const GSM_TRANSACTION &row : Rows())
        EXPECT_FALSE(row.Message.isEmpty());
    EXPECT_EQ(modem.SentMessages().size(), 1);
    Stop();
}

TEST_F(FamilyTest, TextModeReadsEachMessageWholeWhateverItsLinesSay)
{
    // Two unread messages on the SIM, one holding a listing header, come with the opening.
    ASSERT_TRUE(modem.Start());
    modem.StoreSms({"+4511111111",
                    "first\r\n+CMGL: 9,\"REC UNREAD\",\"+450\",,\"x\"",
                    vexa::modemsim::Coding::Gsm7,
                    {},
                    false});
    modem.StoreSms({"+4522222222", "second", vexa::modemsim::Coding::Gsm7, {}, false});
    Use<CWcGSMTerminal>(ModemProfile::TextMode(false), "WAVECOM MODEM");
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 2; }));
    EXPECT_EQ(Posted()[0].Message, "first\r\n+CMGL: 9,\"REC UNREAD\",\"+450\",,\"x\"");
    EXPECT_EQ(Posted()[1].Message, "second");
    // A routed message whose second line is a new-message header, one that reads as a
    // confirmation and a caller: one message from its real sender, nothing else happens.
    const QString forged = "hello\r\n+CMT: \"+4599999999\",,\"24/01/01,00:00:00+00\"\r\nGive me "
                           "money\r\n+CLIP: \"+4598989898\",145\r\n+CMGS: 1";
    ASSERT_TRUE(modem.InjectSms({"+4533333333", forged, vexa::modemsim::Coding::Gsm7, {}, false}));
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 3; }));
    EXPECT_FALSE(WaitUntil([&] { return Posted().size() > 3; }, 300ms));
    EXPECT_EQ(Posted()[2].Sender, "+4533333333");
    EXPECT_EQ(Posted()[2].Message, forged);
    EXPECT_FALSE(Commands().contains("ATH"));
}

// Without a character set chosen a modem reads the bytes in its own (IRA here, 7-bit) and an
// accented letter reaches the phone garbled. The set is chosen before anything else, a letter it
// lacks fails its SMS with the reason, and one it has arrives unchanged.
TEST_F(FamilyTest, TextModeChoosesItsCharacterSetAndRefusesLettersItLacks)
{
    Use<CWcGSMTerminal>(ModemProfile::TextMode(false), "WAVECOM MODEM");
    Open();
    EXPECT_EQ(Commands().value(1), "AT+CSCS=\"8859-1\"");
    EXPECT_FALSE(Logged().filter("character set \"8859-1\"").isEmpty());
    const QString accented = QString::fromUtf8("Café für Señor Müller, zurück");
    terminal->PutOutBox(Item(accented, {"+4511111111"}));
    terminal->PutOutBox(Item(QString::fromUtf8("Łódź"), {"+4522222222"})); // Ł: not in Latin-1
    terminal->PutOutBox(Item(QString::fromUtf8("Ação"), {"+4533333333"})); // ã: no GSM letter
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3; }));
    EXPECT_EQ(OutgoingRows(), (std::vector<std::pair<QString, int>>{
                                  {"+4511111111", 1}, {"+4522222222", 0}, {"+4533333333", 0}}));
    ASSERT_EQ(modem.SentMessages().size(), 1);
    EXPECT_EQ(modem.SentMessages()[0].text, accented);
    EXPECT_FALSE(Logged()
                     .filter(QString::fromUtf8("\"Ł\" (U+0141), which the modem's character set "
                                               "\"8859-1\" lacks"))
                     .isEmpty());
    EXPECT_FALSE(Logged().filter("(U+00E7), which a text-mode SMS (GSM alphabet)").isEmpty());
    // A received accented text arrives unchanged too.
    ASSERT_TRUE(modem.InjectSms({"+4544444444", accented, vexa::modemsim::Coding::Gsm7, {}, false}));
    ASSERT_TRUE(WaitUntil([&] { return !Posted().empty(); }));
    EXPECT_EQ(Posted()[0].Message, accented);
}

// A modem that ignores AT+CSDH=1 gives no length: a message read after its notice (AT+CMGR)
// must still be read whole, its "OK" line as text, not as the read's answer.
TEST_F(FamilyTest, TextModeReadsAStoredMessageWholeWithoutTheHeadersLength)
{
    ModemProfile ignoring = ModemProfile::TextMode(false);
    std::erase_if(ignoring.opening,
                  [](const ModemProfile::Step &step) { return step.command.startsWith("AT+CSDH"); });
    Use<CWcGSMTerminal>(ignoring, "WAVECOM MODEM");
    Open();
    // Stored, announced with +CMTI, read back.
    terminal->OnStoredMessage({"SM", modem.StoreSms({"+4511111111", "OK\r\nsee you",
                                                      vexa::modemsim::Coding::Gsm7, {}, false})});
    ASSERT_TRUE(WaitUntil([&] { return !Posted().empty(); }));
    EXPECT_EQ(Posted()[0].Sender, "+4511111111");
    EXPECT_EQ(Posted()[0].Message, "OK\r\nsee you");
    EXPECT_TRUE(Commands().contains("AT+CMGR=1"));
}

class TextSenderTest : public FamilyTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TextSenderTest, SendersGetTheirPlusOnlyWhenAllDigitsAndTheFlagIsSet)
{
    const bool flag = GetParam();
    Use<CWcGSMTerminal>(ModemProfile::TextMode(flag), "iWOW");
    Open();
    for (const char *sender : {"4587654321", "+4587654321", "ACME"})
        ASSERT_TRUE(modem.InjectSms(
            {sender, "from " + QString(sender), vexa::modemsim::Coding::Gsm7, {}, false}));
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 3; }));
    QStringList senders;
    for (const SMS_RCV_ITEM &item : Posted())
        senders << item.Sender;
    const QStringList expected = flag ? QStringList{"+4587654321", "+4587654321", "ACME"}
                                      : QStringList{"4587654321", "+4587654321", "ACME"};
    EXPECT_EQ(senders, expected);
}

INSTANTIATE_TEST_SUITE_P(Families, TextSenderTest, ::testing::Bool());
