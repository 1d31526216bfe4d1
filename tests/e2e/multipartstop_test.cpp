// A long text goes out as one concatenated SMS of several parts, each its own send. When the
// modem refuses a later part for now and the program is stopped before that part's next try,
// the next start must send the parts not yet sent, once, as parts of the same message, and never
// the parts already on the air; the refused try keeps its own row, and no part is recorded
// "unconfirmed".
#include "eim/queueitems.h"
#include "programonmodem.h"
#include "support/backend.h"

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

const QString Number = QStringLiteral("+4580000001");

class MultiPartStopTest : public vexa::test::ProgramOnModem,
                          public ::testing::WithParamInterface<vexa::test::Backend>
{
protected:
    void SetUp() override
    {
        VEXA_USE_BACKEND(GetParam(), m_folder.Path());
        // Long texts leave as concatenated SMS, cut by the modem's send loop.
        m_folder.WriteFile("EIM.ini", vexa::test::OneModemEIMIni(m_modem.DevicePath())
                                          .replace("[General]\n", "[General]\nSupportConcat=1\n"));
    }

    // "text|success|reason" of each outgoing row, oldest first.
    static QStringList Rows()
    {
        QStringList rows;
        Database::Select(Database::MainSource,
                         QStringLiteral("SELECT \"Message\", \"Success\", \"Reason\" FROM "
                                        "\"TransactionRecord\" WHERE \"TransactionType\" = 0 "
                                        "ORDER BY \"TransactionID\""),
                         {}, [&](const QSqlQuery &q) {
                             rows << q.value(0).toString() + "|" + q.value(1).toString() + "|"
                                         + q.value(2).toString();
                             return true;
                         });
        Database::CloseThreadConnections();
        return rows;
    }
};

} // namespace

VEXA_INSTANTIATE_ON_BACKENDS(MultiPartStopTest);

TEST_P(MultiPartStopTest, APartRefusedForNowGoesOutOnceAfterAStopAndTheSentPartNeverAgain)
{
    const QString first(153, 'a');
    const QString second = QString(27, 'b');
    ASSERT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> job(1);
    job[0].Message = first + second;
    job[0].Numbers = {Number};
    ASSERT_TRUE(CSendQueue::Add(QStringLiteral("GSMTerminalManager"), job));
    Database::CloseThreadConnections();
    m_modem.SetSendRefusal("+CMS ERROR: 38", 1, 1); // the second part, once

    LaunchProgram();
    const QString refused = second + "|0|+CMS ERROR: 38 (network out of order)";
    ASSERT_TRUE(WaitUntil([&] { return Rows().contains(refused); }, ProgramDeadline))
        << Rows().join(", ").toStdString() << "; " << m_folder.DebugLog().right(3000).toStdString();
    EndProgram(); // before the part's next try, 30 s on
    ASSERT_EQ(m_program.ExitCode(), 0);

    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return QueuedCount() == 0 && Rows().size() >= 3; },
                          ProgramDeadline))
        << Rows().join(", ").toStdString() << "; " << m_folder.DebugLog().right(3000).toStdString();
    EndProgram();

    EXPECT_EQ(Rows(), QStringList({first + "|1|", refused, second + "|1|"}));
    QList<vexa::modemsim::SentSms> onAir;
    for (const auto &sms : m_modem.SentMessages())
        if (sms.accepted)
            onAir << sms;
    ASSERT_EQ(onAir.size(), 2);
    EXPECT_EQ(onAir[0].text + onAir[1].text, first + second);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(onAir[i].number, Number);
        EXPECT_EQ(onAir[i].concatSequence, i + 1);
        EXPECT_EQ(onAir[i].concatTotal, 2);
        EXPECT_EQ(onAir[i].concatReference, onAir[0].concatReference)
            << "the resumed part joins its message";
    }
}
