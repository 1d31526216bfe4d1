// Closing the program while SMS wait to go out and one send waits for the modem's answer. The
// close must not wait out the send's whole confirmation window (half a minute with the real
// timings), the log must say for every SMS what became of it, and nothing may reach the modem
// once the close began but the close's own command: an SMS written then would go out unrecorded.
#include "support/waituntil.h"
#include "terminalfixture.h"

#include <QSet>

using namespace std::chrono_literals;
using vexa::test::TerminalTest;
using vexa::test::WaitUntil;

namespace {

constexpr int Queued = 100;

QStringList Numbers()
{
    QStringList numbers;
    for (int i = 0; i < Queued; ++i)
        numbers << QString("+4560%1").arg(i, 6, 10, QChar('0'));
    return numbers;
}

struct Case
{
    const char *what;
    std::chrono::milliseconds answerDelay; // of AT+CMGS; the send waits this long
    bool paused;                           // nothing is being sent when the close comes
    int sentRows;                          // rows with Success 1
    bool unknownLogged;                    // the waiting SMS is logged as unknown
};

class ShutdownTest : public TerminalTest, public ::testing::WithParamInterface<Case>
{
protected:
    ShutdownTest()
    {
        // The real confirmation window: a close that waited it out would take a minute.
        services.timings.confirmationWait = 1000ms;
        services.timings.confirmationWaits = 30;
        services.timings.stopGrace = 1000ms;
    }

    // What the driver wrote to the modem from `since` on.
    QList<QByteArray> WrittenSince(std::chrono::steady_clock::time_point since) const
    {
        QList<QByteArray> written;
        for (const auto &entry : modem.Transcript())
            if (!entry.fromModem && entry.at >= since)
                written << entry.bytes;
        return written;
    }
};

TEST_P(ShutdownTest, EverySmsIsRecordedAsWhatBecameOfItAndNothingIsWrittenAfterTheStop)
{
    const Case &c = GetParam();
    Open();
    modem.SetCommandDelay("AT+CMGS", c.answerDelay);
    if (c.paused)
        terminal->Pause();
    terminal->PutOutBox(Item("Your parcel is on its way.", Numbers()));
    if (!c.paused)
        ASSERT_TRUE(WaitUntil([&] {
            for (const QByteArray &line : modem.CommandLines())
                if (line.startsWith("AT+CMGS"))
                    return true;
            return false;
        }));
    const auto stopped = std::chrono::steady_clock::now();
    Stop();

    // The close did not wait for an answer that had not come.
    if (c.answerDelay > 10s)
        EXPECT_FALSE(modem.TranscriptText().contains("+CMGS:"));
    // Only the close's own command reached the modem after the stop, and only when the line was
    // not still waiting for an answer.
    for (const QByteArray &bytes : WrittenSince(stopped))
        EXPECT_EQ(bytes, "AT+CNMI=0,0,0,0,0\r");
    EXPECT_EQ(modem.SentMessages().size(), c.paused ? 0 : 1);

    // One outgoing row for each number: sent for the one the modem took, not sent for the rest.
    const auto rows = OutgoingRows();
    ASSERT_EQ(rows.size(), size_t(Queued));
    QSet<QString> numbers;
    int sent = 0;
    for (const auto &[number, success] : rows) {
        numbers.insert(number);
        sent += success;
    }
    EXPECT_EQ(numbers.size(), Queued);
    EXPECT_EQ(sent, c.sentRows);
    if (c.sentRows == 1)
        EXPECT_EQ(rows.front(), std::make_pair(modem.SentMessages().front().number, 1));
    EXPECT_EQ(Logged().filter(" unknown: written").size(), c.unknownLogged ? 1 : 0);
    EXPECT_EQ(Logged().filter("not sent: the program stopped before it went out").size(),
              Queued - (c.paused ? 0 : 1));
    EXPECT_TRUE(Logged().contains("GSMCheckOutBox Thread of Terminal 0 exited"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShutdownTest,
                         ::testing::Values(Case{"AnswerWithinTheGrace", 400ms, false, 1, false},
                                           Case{"NoAnswerBeforeTheClose", 20s, false, 0, true},
                                           Case{"NothingInFlight", 0ms, true, 0, false}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.what);
                         });

} // namespace
