// The manager is the one door every outgoing SMS passes through and the owner of the interfaces'
// lives: a job sent to the wrong interface, an interface started out of order or cleaned up while
// the receiver still polls it, or a setting not written back would lose or duplicate messages.
#include "addressbook/addressbookmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "recordinginterface.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::IniFile;
using vexa::test::RecordingInterface;

namespace {

// The four type names a registry can build when a case does not narrow it; passing this list means
// every kind named in EIM.ini is built into the program.
const QStringList AllKinds{"GSMTerminalManager", "HTTPSMS", "VexaAgent", "VexaServer"};

// EIM.ini listing the given type names, with any further lines.
QByteArray EIMIni(const QStringList &names, const QByteArray &more = {})
{
    // NumOfEI is set from the list's size and the names go to EI1..EIn counted from 1; for
    // {"HTTPSMS", "VexaServer"} this gives NumOfEI=2, EI1=HTTPSMS, EI2=VexaServer. The extra lines
    // are appended after [EINames], so keys without their own section header land in that section.
    QByteArray text = "[ExtInterface]\nNumOfEI=" + QByteArray::number(names.size()) + "\n";
    text += "[EINames]\n";
    for (int i = 0; i < names.size(); ++i)
        text += "EI" + QByteArray::number(i + 1) + "=" + names[i].toUtf8() + "\n";
    return text + more;
}

// Each test gets its own temporary data folder. m_kinds is declared after m_log because it takes
// that log by reference, and members are built in declaration order.
class EIManagerTest : public ::testing::Test
{
protected:
    // The debug tool is switched on because several tests assert on lines in the debug log, which
    // would be empty otherwise.
    EIManagerTest() { CResourceHandler::GetInstance()->GetDebugTool().SetOn(1); }
    // The resource handler is a process-wide instance; releasing it here keeps managers, flags and
    // settings from carrying over into the next test.
    ~EIManagerTest() override { CResourceHandler::Release(); }

    QByteArray DebugLog() const { return m_folder.DebugLog(); }

    vexa::test::TempDataFolder m_folder;
    vexa::test::CallLog m_log;
    vexa::test::RecordingKinds m_kinds{m_log};
};

} // namespace

TEST_F(EIManagerTest, InitStartsInterfacesInFileOrderAndStopsAtTheFirstFailure)
{
    // Field meanings: built lists the kinds the registry can construct; initCodes gives what a
    // kind's Init returns (0 when absent); code is Init's result; numOfEI is the count reported
    // after Init, which includes the slot where Init stopped; inits and cleanUps are the call-log
    // entries expected.
    struct Case
    {
        const char *name;
        QByteArray eimIni;
        QStringList built; // kinds this program has
        std::map<QString, int> initCodes;
        int code;
        int numOfEI;
        QStringList inits;
        QStringList cleanUps;
        const char *logged;
    };
    const std::vector<Case> cases{
        {"nothing listed", EIMIni({}), AllKinds, {}, 0, 0, {}, {}, nullptr},
        {"names match ignoring case",
         EIMIni({"GSMTerminalManager", "httpsms"}),
         AllKinds,
         {},
         0,
         2,
         {"Init GSMTerminalManager", "Init HTTPSMS"},
         {"CleanUp GSMTerminalManager", "CleanUp HTTPSMS"},
         nullptr},
        {"unknown type at 2 of 3",
         EIMIni({"GSMTerminalManager", "Fax", "HTTPSMS"}),
         AllKinds,
         {},
         202,
         2,
         {"Init GSMTerminalManager"},
         {"CleanUp GSMTerminalManager"},
         "CRITICAL: Unknown external interface type \"Fax\" in EIM.ini [EINames] EI2"},
        {"a kind this program does not have yet",
         EIMIni({"HTTPSMS", "VexaServer"}),
         {"HTTPSMS"},
         {},
         202,
         2,
         {"Init HTTPSMS"},
         {"CleanUp HTTPSMS"},
         "CRITICAL: External interface \"VexaServer\" (EIM.ini [EINames] EI2) is not built into "
         "this program"},
        {"a name missing from [EINames]",
         "[ExtInterface]\nNumOfEI=1\n",
         AllKinds,
         {},
         202,
         1,
         {},
         {},
         "CRITICAL: EIM.ini [EINames] EI1 is missing"},
        {"an interface fails its own start",
         EIMIni({"GSMTerminalManager", "HTTPSMS"}),
         AllKinds,
         {{"GSMTerminalManager", 204}},
         204,
         1,
         {"Init GSMTerminalManager"},
         {"CleanUp GSMTerminalManager"},
         "CRITICAL: External interface GSMTerminalManager failed to start (code 204)"},
        {"negative count builds nothing",
         "[ExtInterface]\nNumOfEI=-3\n",
         AllKinds,
         {},
         0,
         0,
         {},
         {},
         "NumOfEI is -3"},
    };
    // A new log and registry for each case, so Built(0) is always the first interface this case's
    // Init created.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.WriteFile("EIM.ini", c.eimIni);
        vexa::test::CallLog log;
        vexa::test::RecordingKinds kinds(log);
        // The registry can build only the kinds in c.built, and each built interface answers Init
        // with its entry in c.initCodes.
        CEIManager manager(kinds.Registry(c.built, c.initCodes));

        EXPECT_EQ(manager.Init(), c.code);
        // The manager counts as started only when every listed interface started; any failure code
        // leaves it unstarted.
        EXPECT_EQ(manager.IsStarted(), c.code == 0 ? 1 : 0);
        EXPECT_EQ(manager.GetNumOfEI(), c.numOfEI);
        EXPECT_EQ(log.Entries(), c.inits);
        // Every interface that was built is given the file name EIM.ini, including ones built
        // before a later failure.
        for (int i = 0; i < kinds.BuiltCount(); ++i)
            EXPECT_EQ(kinds.Built(i)->EIMFileName(), "EIM.ini");
        if (c.logged) {
            EXPECT_TRUE(DebugLog().contains(c.logged)) << DebugLog().constData();
        }

        // CleanUp after a failed Init still cleans up each interface Init built, even one whose
        // own Init failed. It then resets the started flag and the count to 0.
        manager.CleanUp();
        EXPECT_EQ(log.Entries(), c.inits + c.cleanUps);
        EXPECT_EQ(manager.IsStarted(), 0);
        EXPECT_EQ(manager.GetNumOfEI(), 0);
    }
}

// EIM.ini lists HTTPSMS twice. Jobs for that name must reach only the first instance; the second
// is built but never receives anything.
TEST_F(EIManagerTest, JobsGoToTheFirstInterfaceOfTheirName)
{
    m_folder.WriteFile("EIM.ini", EIMIni({"HTTPSMS", "GSMTerminalManager", "HTTPSMS"}));
    CEIManager manager(m_kinds.Registry(AllKinds));
    ASSERT_EQ(manager.Init(), 0);
    // Built(i) follows the file order, because Init builds the interfaces one by one in EI1..EIn
    // order.
    RecordingInterface *http = m_kinds.Built(0);
    RecordingInterface *gsm = m_kinds.Built(1);
    RecordingInterface *secondHttp = m_kinds.Built(2);

    SMS_JOB sms;
    sms.Message = "Table for two at eight";
    sms.Numbers = {"91234567", "91234567", "82345678"};
    TERMINAL_JOB deleteRead{1, 1};
    struct Case
    {
        const char *name;
        QString interfaceName;
        int jobType;
        JOB_BODY body;
        // A null receiver means no interface may receive the job, so every mailbox must stay
        // empty.
        RecordingInterface *receiver; // null: not taken
        int code;
    };
    // A name that is not listed, or an empty name, gives 222. A body whose kind does not fit the
    // job type gives 223 from the manager itself. A job type with no body (std::monostate) is
    // still passed to the named interface.
    const std::vector<Case> cases{
        {"exact name", "HTTPSMS", SMSJobType, sms, http, 0},
        {"name in another case", "gsmterminalmanager", DeleteSIMJobType, deleteRead, gsm, 0},
        {"interface not listed", "VexaServer", SMSJobType, sms, nullptr, 222},
        {"no name", "", SMSJobType, sms, nullptr, 222},
        {"body of another kind than its type", "HTTPSMS", SMSJobType, deleteRead, nullptr, 223},
        {"a type no interface handles is still handed on", "GSMTerminalManager", 4,
         std::monostate{}, gsm, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JOB_HEADER header;
        header.InterfaceName = c.interfaceName;
        header.JobType = c.jobType;
        header.SubmitTime = QDateTime(QDate(2026, 12, 12), QTime(9, 30));
        header.Origin = UserOrigin;
        header.IgnoreDNC = 1;
        EXPECT_EQ(manager.SubmitJob(header, c.body), c.code);
        // TakeAll empties each mailbox, so the next case starts with none. All three interfaces
        // are checked, which proves the duplicate HTTPSMS never takes a job.
        for (RecordingInterface *each : {http, gsm, secondHttp}) {
            const auto jobs = each->jobs.TakeAll();
            if (each != c.receiver) {
                EXPECT_TRUE(jobs.empty());
                continue;
            }
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].header.InterfaceName, c.interfaceName);
            EXPECT_EQ(jobs[0].header.SubmitTime, header.SubmitTime);
            EXPECT_EQ(jobs[0].header.Origin, UserOrigin);
            EXPECT_EQ(jobs[0].header.IgnoreDNC, 1);
            // Only the variant alternative of the body is compared; it shows the manager passed
            // the body on without changing its kind.
            EXPECT_EQ(jobs[0].body.index(), c.body.index());
        }
    }
    // Only the case with the mismatched body produces this ATTENTION line. It carries the job
    // type, the interface name and code 223.
    EXPECT_TRUE(DebugLog().contains("ATTENTION: Job of type 3 for \"HTTPSMS\" not sent (code 223): "
                                    "its body is of another kind"));
    manager.CleanUp();
}

// A job no interface takes must not vanish: the sender gets a code, the log says why, and the
// transaction log shows each number it was meant for as failed.
TEST_F(EIManagerTest, AJobNoInterfaceTakesIsLoggedLeavesAFailedRowPerNumberAndGivesItsCode)
{
    // Recipient jobs are turned into numbers through the address book, and refused jobs are
    // written as transaction rows, so the handler needs both managers before any job is submitted.
    CAddressBookManager book;
    ASSERT_EQ(book.Init(), 0);
    CTransactionManager transactions;
    ASSERT_EQ(transactions.Init(), 0);
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetAddressBookManager(&book);
    handler->SetTransactionManager(&transactions);
    // The lambda returns the UserID that AddContact filled in, so the group and the recipient list
    // can refer to the new contacts.
    const auto contact = [&](const QString &name, const QString &mobile) {
        CUser user;
        user.ContactInfoStr[0] = name;
        user.ContactInfoStr[1] = mobile;
        EXPECT_EQ(book.AddContact(user), 0);
        return user.UserID;
    };
    const long ann = contact("Ann", "+6591110001");
    // Bob belongs to the group but has no mobile number. The expected rows hold only Ann's and
    // Cy's numbers, so a member without a number produces no row.
    const long bob = contact("Bob", ""); // no mobile: names no number
    const long cy = contact("Cy", "+6591110003");
    ASSERT_EQ(book.AddGroup("Members", QString(), {ann, bob}), 0);
    long members = 0;
    ASSERT_TRUE(book.FindGroupIDByName(members, "Members"));

    m_folder.WriteFile("EIM.ini", EIMIni({"GSMTerminalManager"}));
    CEIManager manager(m_kinds.Registry(AllKinds));
    ASSERT_EQ(manager.Init(), 0);
    RecordingInterface *gsm = m_kinds.Built(0);

    // The 5 in the job shows up as AgentID in the rows. The empty middle number produces no row,
    // so only +1555 and +1666 are expected.
    const SMS_JOB relayed{5, "Desk1-7", "Hello", NormalTextViaModem, 0, {"+1555", "", "+1666"}};
    const RECIPIENT_JOB toGroup{
        "Hi",
        NormalTextViaModem,
        0,
        {CRecipient(CRecipient::Group, members), CRecipient(CRecipient::Contact, cy)}};
    // refuseWith is the code the GSM interface returns from its own SubmitJob, where 0 means it
    // takes the job. rows holds each expected TransactionRecord row in TransactionID order.
    struct Case
    {
        const char *name;
        const char *interfaceName;
        int jobType;
        JOB_BODY body;
        int refuseWith;
        int code;
        QStringList rows; // "AgentID|Message|PhoneNum|Success|TransactionType|Reason"
    };
    // The two 223 cases behave differently: when the interface refuses with 223, one failed row is
    // written per number. When the manager rejects the body kind, no row is written, because no
    // number can be named.
    const std::vector<Case> cases{
        {"no interface of that name",
         "VexaAgent",
         SMSJobType,
         relayed,
         0,
         222,
         {"5|Hello|+1555|0|0|not sent: no interface has that name (code 222)",
          "5|Hello|+1666|0|0|not sent: no interface has that name (code 222)"}},
        {"refused by the interface",
         "GSMTerminalManager",
         RecipientJobType,
         toGroup,
         223,
         223,
         {"0|Hi|+6591110001|0|0|not sent: the interface refused it (code 223)",
          "0|Hi|+6591110003|0|0|not sent: the interface refused it (code 223)"}},
        {"the interface's own code",
         "GSMTerminalManager",
         SMSJobType,
         relayed,
         210,
         210,
         {"5|Hello|+1555|0|0|not sent: the interface refused it (code 210)",
          "5|Hello|+1666|0|0|not sent: the interface refused it (code 210)"}},
        {"a body that does not fit names nothing",
         "GSMTerminalManager",
         RecipientJobType,
         TERMINAL_JOB{},
         0,
         223,
         {}},
        {"taken", "GSMTerminalManager", SMSJobType, relayed, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gsm->submitCode = c.refuseWith;
        JOB_HEADER header;
        header.InterfaceName = c.interfaceName;
        header.JobType = c.jobType;
        EXPECT_EQ(manager.SubmitJob(header, c.body), c.code);
        QStringList rows;
        // Rows are read in TransactionID order, so they match the order of the job's numbers and
        // recipients.
        vexa::platform::Database::Select(
            vexa::platform::Database::MainSource,
            "SELECT \"AgentID\", \"Message\", \"PhoneNum\", \"Success\", \"TransactionType\", "
            "\"Reason\" FROM \"TransactionRecord\" ORDER BY \"TransactionID\"",
            {}, [&](const QSqlQuery &row) {
                rows << QStringList{row.value(0).toString(), row.value(1).toString(),
                                    row.value(2).toString(), row.value(3).toString(),
                                    row.value(4).toString(), row.value(5).toString()}
                            .join('|');
                return true;
            });
        EXPECT_EQ(rows, c.rows);
        // The table is emptied after each case, so every case compares only the rows it wrote
        // itself.
        vexa::platform::Database::Exec(vexa::platform::Database::MainSource,
                                       "DELETE FROM \"TransactionRecord\"");
        const QByteArray line
            = QStringLiteral("ATTENTION: Job of type %1 for \"%2\" not sent (code %3)")
                  .arg(c.jobType)
                  .arg(c.interfaceName)
                  .arg(c.code)
                  .toUtf8();
        // An ATTENTION line with the type, name and code is logged exactly when SubmitJob returns
        // non-zero. The "taken" case must log none.
        EXPECT_EQ(DebugLog().contains(line), c.code != 0);
    }
    // The handler's pointers are cleared before the local book and transaction manager go out of
    // scope, so the handler is not left pointing at destroyed objects.
    manager.CleanUp();
    handler->SetTransactionManager(nullptr);
    handler->SetAddressBookManager(nullptr);
    book.CleanUp();
}

TEST_F(EIManagerTest, ReceiverPollsEveryInterfaceAndCleanUpWaitsForItsPass)
{
    m_folder.WriteFile("EIM.ini", EIMIni({"GSMTerminalManager", "HTTPSMS"}));
    CEIManager manager(m_kinds.Registry(AllKinds));
    ASSERT_EQ(manager.Init(), 0);
    // Kept past CleanUp, which releases the manager's hold on them.
    const auto gsm = std::dynamic_pointer_cast<RecordingInterface>(
        manager.GetExtInterface("GSMTerminalManager"));
    const auto http
        = std::dynamic_pointer_cast<RecordingInterface>(manager.GetExtInterface("HTTPSMS"));
    ASSERT_TRUE(gsm && http);
    // Waiting for at least three polls of each interface shows the receiver thread keeps cycling
    // over every listed interface, not only the first one.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return gsm->polls >= 3 && http->polls >= 3; }));

    // Hold the receiver inside a poll while clean-up starts: the interfaces must not be cleaned
    // up under it.
    gsm->holdPoll = true;
    // This waits until the receiver is actually inside GSM's poll, so clean-up starts while a pass
    // is still running.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return gsm->inPoll.load(); }));
    // CleanUp runs on its own thread because it has to block until the held poll ends. Called on
    // the test thread, it would wait forever, since holdPoll would never be cleared.
    std::thread cleaner([&] { manager.CleanUp(); });
    // The started flag drops to 0 before CleanUp has finished waiting, which gives this wait a
    // point it can observe while the poll is still held.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return manager.IsStarted() == 0; }));
    // Releasing the poll lets the receiver finish its pass and exit. Only then can CleanUp go on
    // to clean up the interfaces and return.
    gsm->holdPoll = false;
    cleaner.join();

    // The CleanUp entries come only after both Init entries, in file order, which shows no
    // interface was cleaned up while the receiver was polling.
    EXPECT_EQ(m_log.Entries(), QStringList({"Init GSMTerminalManager", "Init HTTPSMS",
                                            "CleanUp GSMTerminalManager", "CleanUp HTTPSMS"}));
    EXPECT_FALSE(gsm->polledAfterCleanUp);
    EXPECT_FALSE(http->polledAfterCleanUp);
    // The receiver thread logs its exit as a NOTE line, with a tab before it and CRLF after it.
    EXPECT_TRUE(DebugLog().contains("\tNOTE: EIReceiver Thread exited\r\n"));
    EXPECT_EQ(manager.GetNumOfEI(), 0);
    // After CleanUp the manager no longer hands out interfaces. gsm and http are still alive only
    // because this test holds its own shared pointers to them.
    EXPECT_FALSE(manager.GetExtInterface("HTTPSMS"));
}

TEST_F(EIManagerTest, SendersStillSubmittingDuringShutdownAreDroppedSafely)
{
    // Other engines' threads run until after the manager is cleaned up and may submit meanwhile.
    m_folder.WriteFile("EIM.ini", EIMIni({"GSMTerminalManager"}));
    CEIManager manager(m_kinds.Registry(AllKinds));
    ASSERT_EQ(manager.Init(), 0);
    RecordingInterface *gsm = m_kinds.Built(0);
    std::atomic<bool> stop{false};
    std::atomic<int> notFound{0};
    std::atomic<int> otherCodes{0};
    std::atomic<int> submitted{0};
    std::vector<std::thread> senders;
    // Four threads keep submitting until stop is set, so jobs are still arriving before, during
    // and after CleanUp.
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            JOB_HEADER header;
            header.InterfaceName = "GSMTerminalManager";
            header.JobType = SMSJobType;
            SMS_JOB job;
            job.Numbers = {"91234567"};
            while (!stop) {
                const int code = manager.SubmitJob(header, job);
                // InterfaceNotFound is the only failure allowed here. Any other non-zero code is
                // counted separately and must stay at zero.
                if (code == CEIManager::InterfaceNotFound)
                    ++notFound;
                else if (code != 0)
                    ++otherCodes;
                ++submitted;
            }
        });
    }
    // Waiting for 100 jobs to arrive makes sure the senders are in full flow when CleanUp runs.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return gsm->jobs.GetCount() >= 100; }));
    manager.CleanUp();
    // The count is taken after CleanUp has returned. Waiting for 100 more submissions ensures at
    // least that many are made against the cleaned-up manager.
    const int afterCleanUp = submitted;
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return submitted >= afterCleanUp + 100; }));
    stop = true;
    for (auto &sender : senders)
        sender.join();
    EXPECT_EQ(otherCodes, 0);
    // Submissions after clean-up fail with InterfaceNotFound and nothing worse; at least 100 of
    // them must have been reported back this way.
    EXPECT_GE(notFound, 100) << "a job after the clean-up is not taken, and the sender hears so";
    EXPECT_FALSE(manager.GetExtInterface("GSMTerminalManager"));
}

// A modem that finishes a part while the program stops has it counted against its SIM: the
// count reaches the modems' manager until that manager has stopped, and goes nowhere after.
TEST_F(EIManagerTest, APartSentWhileTheModemsStopIsStillCounted)
{
    m_folder.WriteFile("EIM.ini", EIMIni({"GSMTerminalManager"}));
    CEIManager manager(m_kinds.Registry(AllKinds));
    ASSERT_EQ(manager.Init(), 0);
    // During GSM's CleanUp, the hook counts a sent part from another thread and joins that thread.
    // This is the case of a modem finishing a part while the manager is stopping.
    m_kinds.Built(0)->onCleanUp = [&] {
        std::thread([&] { manager.AddSentCount("525010123456789"); }).join();
    };
    manager.CleanUp();
    // This count arrives after CleanUp has returned, so it must not appear in the log as a Sent
    // entry.
    manager.AddSentCount("525010123456780");
    // The filter keeps only Sent and CleanUp entries. The count made during clean-up follows GSM's
    // CleanUp entry, and the one made after CleanUp is missing.
    EXPECT_EQ(m_log.Entries().filter(QRegularExpression("^(Sent|CleanUp)")),
              QStringList({"CleanUp GSMTerminalManager", "Sent 525010123456789"}));
}

TEST_F(EIManagerTest, ServicesForwardToTheirInterfaceOrGiveTheAbsentValue)
{
    // Each field holds one service's expected result, or the value of an argument after the call.
    // calls lists the interface calls the call log must record, in order.
    struct Outcome
    {
        int pending;
        std::vector<int> perDevice;
        int count, queue, signal, status, agentState;
        QString heartBeat;
        QStringList calls;
        int comPort, baud;
        std::vector<QString> traffic;
        QString balanceIMSI;
        int updateCode, deleteCode;
    };
    struct Case
    {
        const char *name;
        QStringList listed;
        Outcome expected;
    };
    // With no interfaces listed, the getters return 0 or -1, the delete returns -1 and the update
    // returns 0. Every argument passed in keeps the value it had before the call, and no interface
    // call is logged.
    const std::vector<Case> cases{
        {"interfaces listed",
         {"GSMTerminalManager", "VexaAgent"},
         {7,
          {9, 3, 4},
          2,
          11,
          21,
          0,
          2,
          "December 12, 2026 10:00:00",
          {"Pause 1", "Resume 1", "Sent 525010123456789", "Balance 525010123456780",
           "Delete 1 mode 2"},
          31,
          9600,
          {"+6590000_", "+65900001"},
          "525010123456781",
          221,
          2}},
        {"none listed",
         {},
         {0, {9}, 0, 0, -1, -1, 0, "before", {}, 7, 115200, {"+6590000_"}, "unchanged", 0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.WriteFile("EIM.ini", EIMIni(c.listed));
        vexa::test::CallLog log;
        vexa::test::RecordingKinds kinds(log);
        CEIManager manager(kinds.Registry(AllKinds));
        ASSERT_EQ(manager.Init(), 0);

        // perDevice starts as {9}, so the unlisted case can show the call left it alone.
        std::vector<int> perDevice{9};
        // The name is given in lower case, so a match here also shows that services find their
        // interface regardless of case.
        EXPECT_EQ(manager.GetPendingCount("gsmterminalmanager", perDevice), c.expected.pending);
        EXPECT_EQ(perDevice, c.expected.perDevice);
        EXPECT_EQ(manager.GetCount("GSMTerminalManager"), c.expected.count);
        EXPECT_EQ(manager.GetTerminalQueueCount(1), c.expected.queue);
        EXPECT_EQ(manager.GetTerminalSignal(1), c.expected.signal);
        EXPECT_EQ(manager.GetTerminalStatus(1), c.expected.status);
        EXPECT_EQ(manager.GetAgentState(), c.expected.agentState);
        // heartBeat, settings.ComPort, traffic and balance.IMSI below all start with known values,
        // so the unlisted case can show each call left its argument untouched.
        QString heartBeat = "before";
        manager.GetAgentLastHeartBeat(heartBeat);
        EXPECT_EQ(heartBeat, c.expected.heartBeat);
        manager.PauseTerminal(1);
        manager.ResumeTerminal(1);
        manager.AddSentCount("525010123456789");
        CGSMTerminalInfo settings;
        settings.ComPort = 7;
        manager.GetTerminalSettings(settings, 1);
        EXPECT_EQ(settings.ComPort, c.expected.comPort);
        EXPECT_EQ(settings.Baud, c.expected.baud);
        std::vector<QString> traffic{"+6590000_"};
        manager.GetTerminalTraffic(traffic, 1);
        EXPECT_EQ(traffic, c.expected.traffic);
        CPerMonthQuotaTerminal balance;
        balance.IMSI = "unchanged";
        manager.GetBalanceLoadInfo(balance, 1);
        EXPECT_EQ(balance.IMSI, c.expected.balanceIMSI);
        CPerMonthQuotaTerminal setting;
        setting.IMSI = "525010123456780";
        EXPECT_EQ(manager.UpdateBalanceLoad(setting), c.expected.updateCode);
        EXPECT_EQ(manager.DeleteSIMMessages(1, 2), c.expected.deleteCode);
        // Only the calls that reach an interface are compared; with none listed this list must be
        // empty.
        const QStringList calls
            = log.Entries().filter(QRegularExpression("^(Pause|Resume|Sent|Balance|Delete)"));
        EXPECT_EQ(calls, c.expected.calls);
        manager.CleanUp();
    }
}

TEST_F(EIManagerTest, InitReadsTheSettingsWithTheirDefaults)
{
    // EIM.ini gives SupportConcat=5, but it is expected back as 1. It leaves out RouteToAllAgent
    // and TotalSubMsg, so their defaults of 1 and 2 apply.
    m_folder.WriteFile("EIM.ini", "[General]\nValidityPeriod=3\nNumOfRetry=2\nDefaultDCS=2\n"
                                  "HasVP=1\nSupportConcat=5\n[VexaServer]\nPortNum=1181\n");
    m_folder.WriteFile("Agent.ini", "[General]\nPortNum=1182\nUseComputerName=1\n"
                                    "ServerIP1=10.0.0.5\nAgentName=Front Desk\n");
    // This manager is built without a registry, and EIM.ini here has no [ExtInterface] section;
    // Init still returns 0.
    CEIManager manager;
    ASSERT_EQ(manager.Init(), 0);
    EXPECT_EQ(manager.GetRouteToAllAgent(), 1); // default
    EXPECT_EQ(manager.GetValidityPeriod(), 3);
    EXPECT_EQ(manager.GetNumOfRetry(), 2);
    EXPECT_EQ(manager.GetServerPortNum(), 1181);
    EXPECT_EQ(manager.GetDefaultDCS(), 2);
    EXPECT_EQ(manager.GetHasVP(), 1);
    EXPECT_EQ(manager.GetSupportConcat(), 1); // any non-zero value
    EXPECT_EQ(manager.GetTotalSubMsg(), 2);   // default
    EXPECT_EQ(manager.GetAgentPortNum(), 1182);
    EXPECT_EQ(manager.GetUseComputerName(), 1);
    EXPECT_EQ(manager.GetServerIP1(), "10.0.0.5");
    // ServerIP2 is missing from Agent.ini and reads as an empty string.
    EXPECT_EQ(manager.GetServerIP2(), "");
    EXPECT_EQ(manager.GetAgentName(), "Front Desk");
    EXPECT_EQ(manager.GetEIMFileName(), "EIM.ini");
    manager.CleanUp();
}

// The pages show, and write back, the port the server side and the agent library really use.
TEST_F(EIManagerTest, WithoutPortSettingsBothPortsAreTheLinksOwn1181)
{
    // The files have a [General] section but no port keys, so both ports fall back to 1181.
    m_folder.WriteFile("EIM.ini", "[General]\n");
    m_folder.WriteFile("Agent.ini", "[General]\n");
    CEIManager manager;
    ASSERT_EQ(manager.Init(), 0);
    EXPECT_EQ(manager.GetServerPortNum(), 1181);
    EXPECT_EQ(manager.GetAgentPortNum(), 1181);
    manager.CleanUp();
}

TEST_F(EIManagerTest, TheMachineIsKeptAwakeFromInitToCleanUpOrOneLineSaysItIsNot)
{
    // A stand-in for systemd-inhibit that runs its command (the last argument) as the real one
    // does once logind holds the lock, and notes when that command ended.
    m_folder.WriteFile("inhibit", "#!/bin/sh\nwhile [ $# -gt 1 ]; do shift; done\n\"$1\"\n"
                                  "echo ended > \"$0.ended\"\n");
    // Only the owner gets execute permission, which is enough for the manager, running as the same
    // user, to start the script.
    QFile::setPermissions(m_folder.File("inhibit"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The second constructor argument is the program that keeps the machine awake. Init starts
        // it, and it must keep running until CleanUp.
        CEIManager manager({}, m_folder.File("inhibit"));
        ASSERT_EQ(manager.Init(), 0);
        // The script writes inhibit.ended only when its command ends, so the file must not exist
        // while the manager is running.
        EXPECT_FALSE(QFile::exists(m_folder.File("inhibit.ended")));
        manager.CleanUp();
        EXPECT_TRUE(QFile::exists(m_folder.File("inhibit.ended"))) << "released at clean-up";
    }
    // When the lock was taken, no note about the machine not being kept awake is logged.
    EXPECT_FALSE(DebugLog().contains("not kept awake"));

    // A program path that does not exist must not stop Init. The note is logged exactly once, and
    // since the first manager logged none, that one comes from this manager.
    CEIManager without({}, m_folder.File("no-such-program"));
    ASSERT_EQ(without.Init(), 0) << "the program runs without the lock";
    without.CleanUp();
    EXPECT_EQ(DebugLog().count("NOTE: The machine is not kept awake while Vexa runs: "), 1);
}

TEST_F(EIManagerTest, EachSetterHoldsTheValueAndWritesItsKeyAtOnce)
{
    // NumOfEI=0 means Init builds no interface; only the settings are read and written.
    m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=0\n");
    CEIManager manager;
    ASSERT_EQ(manager.Init(), 0);
    struct Case
    {
        const char *file, *section, *key, *written;
        std::function<void()> set;
        std::function<QString()> held;
    };
    // The generic lambda turns any numeric getter result into text, so it can be compared with the
    // text in the ini file.
    auto number = [](auto value) { return QString::number(value); };
    // SetSupportConcat(7) is both held and written as 1. Every other setter holds and writes
    // exactly the value it was given.
    const std::vector<Case> cases{
        {"EIM.ini", "General", "TotalSubMsg", "5", [&] { manager.SetTotalSubMsg(5); },
         [&] { return number(manager.GetTotalSubMsg()); }},
        {"EIM.ini", "General", "SupportConcat", "1", [&] { manager.SetSupportConcat(7); },
         [&] { return number(manager.GetSupportConcat()); }},
        {"EIM.ini", "General", "RouteToAllAgent", "0", [&] { manager.SetRouteToAllAgent(0); },
         [&] { return number(manager.GetRouteToAllAgent()); }},
        {"EIM.ini", "General", "ValidityPeriod", "4", [&] { manager.SetValidityPeriod(4); },
         [&] { return number(manager.GetValidityPeriod()); }},
        {"EIM.ini", "General", "NumOfRetry", "3", [&] { manager.SetNumOfRetry(3); },
         [&] { return number(manager.GetNumOfRetry()); }},
        {"EIM.ini", "VexaServer", "PortNum", "2000", [&] { manager.SetServerPortNum(2000); },
         [&] { return number(manager.GetServerPortNum()); }},
        {"Agent.ini", "General", "PortNum", "1183", [&] { manager.SetAgentPortNum(1183); },
         [&] { return number(manager.GetAgentPortNum()); }},
        {"Agent.ini", "General", "UseComputerName", "1", [&] { manager.SetUseComputerName(1); },
         [&] { return number(manager.GetUseComputerName()); }},
        {"Agent.ini", "General", "ServerIP1", "192.168.1.20",
         [&] { manager.SetServerIP1("192.168.1.20"); }, [&] { return manager.GetServerIP1(); }},
        {"Agent.ini", "General", "ServerIP2", "vexa-server",
         [&] { manager.SetServerIP2("vexa-server"); }, [&] { return manager.GetServerIP2(); }},
        {"Agent.ini", "General", "AgentName", "Front Desk",
         [&] { manager.SetAgentName("Front Desk"); }, [&] { return manager.GetAgentName(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        c.set();
        EXPECT_EQ(c.held(), c.written);
        // The key is read back from the file right after the setter, before any CleanUp, which
        // shows each setter writes its key at once.
        EXPECT_EQ(IniFile::Read(m_folder.File(c.file), c.section, c.key), QString(c.written));
    }
    // A write that fails leaves the new value held for this run.
    ASSERT_TRUE(QFile::remove(m_folder.File("Agent.ini")));
    // A directory named Agent.ini makes the next write to that file fail.
    ASSERT_TRUE(QDir(m_folder.Path()).mkdir("Agent.ini"));
    manager.SetAgentName("Reception");
    EXPECT_EQ(manager.GetAgentName(), "Reception");
    manager.CleanUp();
}

namespace {

// This notifier records every new-SMS notice in the order the manager sends them.
class RecordingNotifier : public INewSMSNotifier
{
public:
    void ShowNewSMS(const NewSMSNotice &notice) override { notices.push_back(notice); }
    std::vector<NewSMSNotice> notices;
};

} // namespace

TEST_F(EIManagerTest, NewSMSNoticeAddsTheIconOnceAndPlaysTheTuneWhenSoundIsOn)
{
    CResourceHandler &handler = *CResourceHandler::GetInstance();
    // This manager is never started; NotifyNewSMS works on it all the same and returns 1.
    CEIManager manager;
    // Without a user interface there is nobody to show the icon, so the flag stays clear.
    EXPECT_EQ(manager.NotifyNewSMS(2), 1);
    EXPECT_EQ(handler.GetNewSMSIconFlag(), 0);

    RecordingNotifier notifier;
    manager.SetNewSMSNotifier(&notifier);
    // Sound is still off, so no tune is played. The icon flag is 0, so this notice asks for the
    // icon to be added and sets the flag.
    EXPECT_EQ(manager.NotifyNewSMS(3), 1);
    // Turning sound on makes the next notice play the tune. The icon flag is already 1, so that
    // notice does not add the icon again.
    handler.SetSound(1);
    EXPECT_EQ(manager.NotifyNewSMS(1), 1);
    ASSERT_EQ(notifier.notices.size(), 2u);
    EXPECT_EQ(notifier.notices[0].count, 3);
    EXPECT_FALSE(notifier.notices[0].playTune);
    EXPECT_TRUE(notifier.notices[0].addNewSMSIcon);
    EXPECT_EQ(notifier.notices[1].count, 1);
    EXPECT_TRUE(notifier.notices[1].playTune);
    EXPECT_FALSE(notifier.notices[1].addNewSMSIcon) << "the icon is already shown";
    EXPECT_EQ(handler.GetNewSMSIconFlag(), 1);

    // Once the user has seen the messages the next notice adds the icon again.
    handler.SetNewSMSIconFlag(0);
    // The flag was cleared just above, so this notice asks for the icon again.
    manager.NotifyNewSMS(1);
    EXPECT_TRUE(notifier.notices.back().addNewSMSIcon);
    // The notifier is detached before the local object is destroyed, so the manager keeps no
    // pointer to it.
    manager.SetNewSMSNotifier(nullptr);
}

TEST_F(EIManagerTest, ResourceHandlerReportsWhetherTheManagerHasStarted)
{
    CResourceHandler &handler = *CResourceHandler::GetInstance();
    EXPECT_EQ(handler.IsEIManagerStarted(), 0);
    CEIManager manager;
    handler.SetEIManager(&manager);
    // Registering the manager with the handler is not enough; the handler reports it started only
    // once Init has succeeded.
    EXPECT_EQ(handler.IsEIManagerStarted(), 0);
    ASSERT_EQ(manager.Init(), 0);
    EXPECT_EQ(handler.IsEIManagerStarted(), 1);
    manager.CleanUp();
    EXPECT_EQ(handler.IsEIManagerStarted(), 0);
    // The handler's pointer is cleared because the manager is a local that will be destroyed at
    // the end of the test.
    handler.SetEIManager(nullptr);
}
