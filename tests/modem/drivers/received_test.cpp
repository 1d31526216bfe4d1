// A received SMS must reach the auto-response engine exactly once. Before, a message the modem
// only stored (+CMTI) was never read, a copy of a routed message left on the SIM was handed on
// again at the next start or reopen, and an empty record became an SMS from nobody. The ledger of
// what was handed on is a real table, tested on every database backend.
#include "modem/receivedledger.h"
#include "modem/wcgsmterminal.h"
#include "modemsim/smspdu.h"
#include "platform/clock.h"
#include "support/backend.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

#include <QRegularExpression>

using namespace std::chrono_literals;
using vexa::modem::CReceivedLedger;
using vexa::modem::ReceivedKey;
using vexa::modem::ReceivedKeyOf;
using vexa::modemsim::Coding;
using vexa::modemsim::IncomingSms;
using vexa::platform::SqlResult;
using vexa::test::TerminalTest;
using vexa::test::WaitUntil;

namespace {

QByteArray DeliverPdu(const QString &sender, const QString &text, int part = 0)
{
    IncomingSms sms{sender, text, Coding::Gsm7, QDateTime(QDate(2026, 3, 2), QTime(9, 30)),
                    part > 0};
    return vexa::modemsim::SmsPdu::EncodeDeliver(sms, "+4591000000", 7)
        .value(part > 0 ? part - 1 : 0);
}

QStringList CommandsFrom(const vexa::modemsim::ModemSimulator &modem, qsizetype from)
{
    QStringList out;
    for (const QByteArray &line : modem.CommandLines().mid(from))
        out << QString::fromLatin1(line);
    return out;
}

} // namespace

TEST(ReceivedKey, TellsMessagesApartByTimeStampAndWholePdu)
{
    const QByteArray pdu = DeliverPdu("+4511111111", "hello");
    const ReceivedKey key = ReceivedKeyOf(QString::fromLatin1(pdu), "+4511111111");
    // 2026-03-02 09:30:00 in swapped semi-octets, then the time zone.
    EXPECT_TRUE(key.timeStamp.startsWith("623020900300")) << key.timeStamp.toStdString();
    EXPECT_EQ(key.timeStamp.size(), 14);
    EXPECT_EQ(key.digest.size(), 40);
    // The same PDU again, as a listing prints it in lower case: the same key.
    EXPECT_EQ(ReceivedKeyOf(QString::fromLatin1(pdu.toLower()), "+4511111111"), key);
    // Another text, or another part of one long message: another key.
    EXPECT_NE(ReceivedKeyOf(QString::fromLatin1(DeliverPdu("+4511111111", "hallo")), "+4511111111")
                  .digest,
              key.digest);
    const QString longText = QString(200, 'a');
    EXPECT_NE(ReceivedKeyOf(QString::fromLatin1(DeliverPdu("+45", longText, 1)), "+45").digest,
              ReceivedKeyOf(QString::fromLatin1(DeliverPdu("+45", longText, 2)), "+45").digest);
    // A damaged PDU still gives a key, never a crash.
    EXPECT_EQ(ReceivedKeyOf("07", "").timeStamp, QString());
}

namespace {

class ReceivedLedgerTest : public vexa::test::BackendTest
{
};

} // namespace

TEST_P(ReceivedLedgerTest, KeepsWhatWasHandedOnForTwoDaysPerSim)
{
    const QDateTime monday(QDate(2026, 3, 2), QTime(10, 0));
    const ReceivedKey key{"+4511111111", "62203290030040", QString(40, 'a')};
    {
        CReceivedLedger ledger;
        ASSERT_EQ(ledger.Open("240070000000001", monday), QString());
        EXPECT_FALSE(ledger.Contains("240070000000001", key));
        EXPECT_EQ(ledger.Remember("240070000000001", key, monday), QString());
        EXPECT_EQ(ledger.Remember("240070000000001", key, monday), QString()); // once only
        EXPECT_TRUE(ledger.Contains("240070000000001", key));
        EXPECT_FALSE(ledger.Contains("240070000000002", key)) << "another SIM";
    }
    // After a restart the table answers.
    CReceivedLedger reopened;
    ASSERT_EQ(reopened.Open("240070000000001", monday.addDays(1)), QString());
    EXPECT_TRUE(reopened.Contains("240070000000001", key));
    // Older than two days: neither loaded nor kept.
    CReceivedLedger late;
    ASSERT_EQ(late.Open("240070000000001", monday.addDays(3)), QString());
    EXPECT_FALSE(late.Contains("240070000000001", key));
    EXPECT_EQ(reopened.Forget(monday.addSecs(1)), QString());
    EXPECT_FALSE(reopened.Contains("240070000000001", key));
    CReceivedLedger afterForget;
    ASSERT_EQ(afterForget.Open("240070000000001", monday), QString());
    EXPECT_FALSE(afterForget.Contains("240070000000001", key));
}

VEXA_INSTANTIATE_ON_BACKENDS(ReceivedLedgerTest);

TEST_F(TerminalTest, StoredMessageNoticeIsReadHandedOnAndDeleted)
{
    Open();
    const int slot = modem.StoreSms({"+4522222222", "kept by the modem", Coding::Gsm7, {}, false});
    ASSERT_EQ(slot, 1);
    const qsizetype before = modem.CommandLines().size();
    modem.Emit("\r\n+CMTI: \"SM\",1\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1 && modem.StoredCount() == 0; }));
    EXPECT_EQ(Posted()[0].Sender, "+4522222222");
    EXPECT_EQ(Posted()[0].Message, "kept by the modem");
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].TransactionType, 1);
    EXPECT_EQ(CommandsFrom(modem, before),
              (QStringList{"AT+CPMS=\"SM\"", "AT+CMGR=1", "AT+CMGD=1"}));
    // The same notice again (a modem repeating itself): the slot is empty, nothing more.
    modem.Emit("\r\n+CMTI: \"SM\",1\r\n");
    ASSERT_TRUE(WaitUntil([&] { return CommandsFrom(modem, before).count("AT+CMGR=1") == 2; }));
    EXPECT_EQ(Posted().size(), 1u);
}

TEST_F(TerminalTest, CopyOfARoutedMessageIsNotHandedOnAgainAfterARestartOrAReopen)
{
    modem.SetRouteOnly(true);
    Open();
    modem.SetStoreRoutedCopies(true);
    modem.InjectSms({"+4533333333", "once only", Coding::Gsm7, {}, false});
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1 && Rows().size() == 1; }));
    EXPECT_EQ(modem.StoredCount(), 1); // the modem kept a copy, unread

    // The start-up listing of the next run shows the copy: skipped.
    Stop();
    Open();
    ASSERT_TRUE(
        WaitUntil([&] { return !Logged().filter("skipped: it was handed on before").isEmpty(); }));
    EXPECT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Rows().size(), 1u);

    // A listing reads what it lists, so the reopening meets the copy of a newer message.
    modem.InjectSms({"+4533333333", "a new one", Coding::Gsm7, {}, false});
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 2; }));
    terminal->ReopenPort();
    ASSERT_TRUE(
        WaitUntil([&] { return Logged().filter("skipped: it was handed on before").size() == 2; }));
    EXPECT_EQ(Posted().size(), 2u);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(TerminalTest, EntriesThatDoNotDecodeAreLoggedAndSkipped)
{
    Open();
    // An emptied record, then a PDU without an originator, then a good one.
    modem.Emit("\r\n+CMT: ,0\r\n\r\n");
    modem.Emit("\r\n+CMT: ,12\r\n0004000000621010000000000000\r\n");
    modem.Emit("\r\n+CMT: ,20\r\n" + DeliverPdu("+4544444444", "fine") + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1; }));
    EXPECT_EQ(Posted()[0].Sender, "+4544444444");
    EXPECT_EQ(Logged().filter("Received entry skipped, it does not decode").size(), 2);
    EXPECT_EQ(Rows().size(), 1u);
}

namespace {

// A modem that only speaks text mode and can store new messages: the text-mode driver asks it to
// keep each one (AT+CNMI=2,1) and records each with its row before it deletes it. The recording
// notes what the modem still held at that moment, and can be made to fail.
class TextModeReceivedTest : public TerminalTest
{
protected:
    TextModeReceivedTest() : TerminalTest(TextOnly())
    {
        ModemProfile profile = ModemProfile::TextMode(false);
        profile.Shorten(10);
        make = [profile](const GSMTerminalServices &s) -> std::unique_ptr<CWcPDUGSMTerminal> {
            return std::make_unique<CWcGSMTerminal>(s, profile);
        };
        services.recordReceived = [this](const GSM_TRANSACTION &, const SMS_RCV_ITEM &item,
                                         const std::function<SqlResult()> &alongside) {
            if (failing || (alongside && !alongside()))
                return false;
            std::lock_guard lock(m_recordLock);
            m_recorded.push_back(
                {item.Sender + "|" + item.Message, modem.StoredCount(), int(Deletions().size())});
            return true;
        };
    }
    static vexa::modemsim::ModemOptions TextOnly()
    {
        vexa::modemsim::ModemOptions options;
        options.pduMode = false;
        return options;
    }

    struct Recorded
    {
        QString what;          // sender|text
        int onModem = 0;       // messages the modem held when the row was written
        int deletedBefore = 0; // AT+CMGD written before it
    };
    std::vector<Recorded> RecordedSms() const
    {
        std::lock_guard lock(m_recordLock);
        return m_recorded;
    }
    QStringList Deletions() const
    {
        return CommandsFrom(modem, 0).filter(QRegularExpression("^AT\\+CMGD="));
    }

    std::atomic<bool> failing{false};

private:
    mutable std::mutex m_recordLock;
    std::vector<Recorded> m_recorded;
};

} // namespace

// A stored SMS that cannot be recorded stays on the modem; the driver stops, and at its next
// start the listing of messages already read brings it back: it is recorded once, and only then
// deleted. A new one is read, recorded and deleted in that order too.
TEST_F(TextModeReceivedTest, StoredSmsIsRecordedOnceAndDeletedOnlyAfterItsRow)
{
    Open();
    EXPECT_TRUE(CommandsFrom(modem, 0).contains("AT+CNMI=2,1,0,0,0"));
    failing = true;
    ASSERT_TRUE(modem.InjectSms({"+4511111111", "first", Coding::Gsm7, {}, false}));
    ASSERT_TRUE(WaitUntil(
        [&] { return !Logged().filter("not recorded yet: it stays on the modem").isEmpty(); }));
    Stop();
    EXPECT_EQ(modem.StoredCount(), 1);
    EXPECT_TRUE(Deletions().isEmpty());
    EXPECT_TRUE(CommandsFrom(modem, 0).contains("AT+CMGR=1")) << "it was read: now \"REC READ\"";

    failing = false;
    const qsizetype before = modem.CommandLines().size();
    Open();
    ASSERT_TRUE(WaitUntil([&] { return RecordedSms().size() == 1 && modem.StoredCount() == 0; }));
    EXPECT_TRUE(CommandsFrom(modem, before).contains("AT+CMGL=\"REC READ\""));
    ASSERT_TRUE(modem.InjectSms({"+4522222222", "second", Coding::Gsm7, {}, false}));
    ASSERT_TRUE(WaitUntil([&] { return RecordedSms().size() == 2 && modem.StoredCount() == 0; }));

    const std::vector<Recorded> recorded = RecordedSms();
    EXPECT_EQ(recorded[0].what, "+4511111111|first");
    EXPECT_EQ(recorded[1].what, "+4522222222|second");
    for (const Recorded &each : recorded) {
        EXPECT_EQ(each.onModem, 1) << each.what.toStdString() << ": still on the modem";
        EXPECT_EQ(each.deletedBefore, &each - &recorded[0]) << each.what.toStdString();
    }
    EXPECT_EQ(Deletions(), (QStringList{"AT+CMGD=1", "AT+CMGD=1"}));
}
