#pragma once

// The whole program as a child process on a simulated modem, with a data folder of its own:
// started, killed outright (SIGKILL: no shutdown runs, as when the shop's PC loses power or
// crashes) or stopped (SIGTERM), and read back through its tables.
#include "childprogram.h"
#include "eim/sendqueue.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace vexa::test {

class ProgramOnModem : public ::testing::Test
{
protected:
    static constexpr std::chrono::seconds ProgramDeadline{60};

    // How long each send takes on the air when a test asks for it, so a kill lands among them.
    static constexpr std::chrono::milliseconds SlowSends{15};

    // The modem started (each send taking sendTime), debug logging on, EIM.ini naming the modem
    // on COM1 in PDU mode.
    explicit ProgramOnModem(std::chrono::milliseconds sendTime = {})
    {
        QString error;
        EXPECT_TRUE(m_modem.Start(&error)) << error.toStdString();
        if (sendTime.count() > 0)
            m_modem.SetCommandDelay("AT+CMGS", sendTime);
        m_folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
        m_folder.WriteFile("EIM.ini", OneModemEIMIni(m_modem.DevicePath()));
    }
    ~ProgramOnModem() override
    {
        m_program.Kill();
        platform::Database::CloseThreadConnections();
    }

    // Starts the program; it may not have reached the modem yet.
    void LaunchProgram() { ASSERT_TRUE(m_program.Start()); }
    // Starts the program and waits until it has opened the modem (its listing of unread
    // messages ends the opening).
    void StartProgram()
    {
        const auto listings
            = [this] { return m_modem.CommandLines().count(QByteArray("AT+CMGL=0")); };
        const qsizetype before = listings();
        LaunchProgram();
        ASSERT_TRUE(WaitUntil([&] { return listings() > before; }, ProgramDeadline))
            << m_folder.DebugLog().toStdString();
    }
    // As a power cut or a crash ends it: no shutdown runs.
    void KillProgram() { ASSERT_TRUE(m_program.Kill(ProgramDeadline)); }
    // SIGTERM: the shutdown runs.
    void EndProgram() { EXPECT_TRUE(m_program.Terminate(ProgramDeadline)); }

    // SMS the modem took for sending.
    int SentCount() const { return int(m_modem.SentMessages().size()); }
    // SMS on the air, by number.
    std::map<QString, int> OnAir() const
    {
        std::map<QString, int> onAir;
        for (const auto &sms : m_modem.SentMessages())
            if (sms.accepted)
                ++onAir[sms.number];
        return onAir;
    }
    // Entries of the send queue: accepted SMS without their row yet.
    static int QueuedCount()
    {
        int count = -1;
        CSendQueue::Count(QStringLiteral("GSMTerminalManager"), count);
        return count;
    }
    // The outgoing rows by number: "success|reason" each.
    static std::map<QString, QStringList> OutgoingRowsByNumber()
    {
        std::map<QString, QStringList> rows;
        platform::Database::Select(
            platform::Database::MainSource,
            QStringLiteral("SELECT \"PhoneNum\", \"Success\", \"Reason\" FROM "
                           "\"TransactionRecord\" WHERE \"TransactionType\" = 0"),
            {}, [&](const QSqlQuery &q) {
                rows[q.value(0).toString()] << q.value(1).toString() + "|" + q.value(2).toString();
                return true;
            });
        return rows;
    }
    // Each number has exactly one outgoing row and went on the air at most once; one that went
    // on the air has a row that says sent or unconfirmed.
    void ExpectOneRowAndAtMostOneSmsEach(const QStringList &numbers) const
    {
        const auto rows = OutgoingRowsByNumber();
        std::map<QString, int> onAir = OnAir();
        for (const QString &number : numbers) {
            EXPECT_LE(onAir[number], 1) << number.toStdString() << " went out twice";
            const QStringList own = rows.count(number) ? rows.at(number) : QStringList();
            EXPECT_EQ(own.size(), 1)
                << number.toStdString() << ": " << own.join(", ").toStdString();
            if (onAir[number] == 1 && own.size() == 1) {
                EXPECT_TRUE(own.front() == "1|" || own.front() == "0|unconfirmed")
                    << number.toStdString() << ": " << own.front().toStdString();
            }
        }
    }

    // Waits until each number has its row and the send queue is empty (and `also` holds), stops
    // the program, and checks each number: one row, at most one SMS on the air.
    void ExpectEachSettledOnce(
        const QStringList &numbers, const std::function<bool()> &also = [] { return true; })
    {
        const bool settled = WaitUntil(
            [&] {
                const bool done = int(OutgoingRowsByNumber().size()) == numbers.size()
                                  && QueuedCount() == 0 && also();
                platform::Database::CloseThreadConnections();
                return done;
            },
            ProgramDeadline);
        EndProgram();
        EXPECT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows, "
                             << QueuedCount() << " queued; "
                             << m_folder.DebugLog().right(3000).toStdString();
        ExpectOneRowAndAtMostOneSmsEach(numbers);
        platform::Database::CloseThreadConnections();
    }

    TempDataFolder m_folder;
    modemsim::ModemSimulator m_modem;
    ChildProgram m_program{m_folder.Path()};
};

} // namespace vexa::test
