// How fast an agent hands its queue to its server: requests a second from the agent's send queue
// through the link to the server's send queue and back as send reports, each recorded on the
// agent with its row. The agent keeps at most a window of requests unreported, so the figure is
// the window over one round trip: the agent's write, the server's read and store, the report
// held and delivered, the agent's rows.
//
// Both sides run in this process on loopback, on one SQLite data folder under /var/tmp (a disk,
// every commit synced, as at a shop). The server's modems are a stand-in that takes each request
// into the send queue and reports it sent in the same transaction, so what is measured is the
// link and the writes around it, not a modem's pace.
#include "agents/agentmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "eim/agentlinkseams.h"
#include "eim/eimanager.h"
#include "eim/sendqueue.h"
#include "eim/vexaagentwrapper.h"
#include "eim/vexaserver.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/serialisedwrite.h"
#include "platform/workerthread.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The server's modems: each relayed request stored as the modems store it, then reported sent
// and settled at once, in the server's transaction.
class InstantModems : public CExtInterface
{
public:
    int Init(const QString &) override { return 0; }
    void CleanUp() override {}
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override
    {
        const auto *job = std::get_if<SMS_JOB>(&body);
        if (!job)
            return JobRefused;
        SMS_ITEM entry;
        entry.Message = job->Message;
        entry.Numbers = job->Numbers;
        entry.JobID = job->JobID;
        entry.Requester = job->Requester;
        entry.SubmitTime = header.SubmitTime;
        std::vector<SMS_ITEM> entries{entry};
        const vexa::platform::SqlResult done
            = vexa::platform::SerialisedWrite::Run(Main(), QStringLiteral("SendQueue"), [&] {
                  vexa::platform::SqlResult step
                      = CSendQueue::Add(QStringLiteral("GSMTerminalManager"), entries);
                  if (step)
                      step = CVexaServer::HoldSendReport(job->JobID, job->Requester, true);
                  return step ? CSendQueue::Remove(entries.front().QueueID) : step;
              });
        return done ? 0 : QueueNotWritten;
    }
    void Poll() override {}
    bool NeedsPoll() const override { return false; }
    void CheckMailBox() override {}
    int GetCount() override { return 1; }
    int GetPendingCount(std::vector<int> &) override { return 0; }
    void GetBalance(QString &) override {}

private:
    static QString Main() { return QString::fromLatin1(vexa::platform::Database::MainSource); }
};

class LinkRig
{
public:
    LinkRig() : m_dir(QStringLiteral("/var/tmp/vexa-bench-XXXXXX"))
    {
        if (!m_dir.isValid())
            qFatal("no data folder under /var/tmp");
        vexa::platform::DataFolder::SetPath(m_dir.path());
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->SetMode(CResourceHandler::Server);
        if (m_log.Init() != 0 || m_agents.LoadAgents() != 0)
            qFatal("the transaction log or the agent list cannot start");
        handler->SetTransactionManager(&m_log);
        handler->SetAgentManager(&m_agents);
        CAgent desk1(QStringLiteral("Desk1"), QString());
        if (m_agents.AddAgent(desk1) != 0)
            qFatal("no agent");
        Write("EIM.ini", "[VexaServer]\nPortNum=0\n[ExtInterface]\nNumOfEI=2\n[EINames]\n"
                         "EI1=VexaServer\nEI2=GSMTerminalManager\n");
        CInterfaceRegistry kinds;
        kinds.Register(QStringLiteral("VexaServer"), [this] {
            auto server = std::make_unique<CVexaServer>();
            m_server = server.get();
            return server;
        });
        kinds.Register(QStringLiteral("GSMTerminalManager"),
                       [] { return std::make_unique<InstantModems>(); });
        m_manager = std::make_unique<CEIManager>(std::move(kinds));
        handler->SetEIManager(m_manager.get());
        if (m_manager->Init() != 0)
            qFatal("the server side cannot start");
        Write("Agent.ini", "[General]\nServerIP1=127.0.0.1\nPortNum="
                               + QByteArray::number(m_server->GetListeningPort())
                               + "\nAgentName=Desk1\nHeartBeatPeriod=1000\n");
        m_agent = std::make_unique<CVexaAgentWrapper>(std::make_shared<CStandardAgentSideHost>());
        if (m_agent->Init(QStringLiteral("EIM.ini")) != 0
            || m_agent->GetState() != CVexaAgentWrapper::Connected)
            qFatal("the agent side cannot log in");
        // The agent program's interface manager polls it every 20 ms.
        m_poller.Start(QStringLiteral("AgentPoller"), 20ms, [this] { m_agent->Poll(); });
    }
    ~LinkRig()
    {
        m_poller.Stop();
        m_agent->CleanUp();
        m_manager->CleanUp();
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->SetEIManager(nullptr);
        handler->SetAgentManager(nullptr);
        handler->SetTransactionManager(nullptr);
        m_log.CleanUp();
        vexa::platform::Database::CloseThreadConnections();
    }

    CVexaAgentWrapper &Agent() { return *m_agent; }

private:
    void Write(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("%s cannot be written", qPrintable(name));
    }

    QTemporaryDir m_dir;
    CTransactionManager m_log;
    CAgentManager m_agents;
    std::unique_ptr<CEIManager> m_manager;
    CVexaServer *m_server = nullptr;
    std::unique_ptr<CVexaAgentWrapper> m_agent;
    vexa::platform::WorkerThread m_poller;
};

// One job of `requests` numbers on the agent, timed from its submission until every number has
// its row on the agent and the agent's queue is empty.
void BM_AgentHandOver(benchmark::State &state)
{
    const int requests = int(state.range(0));
    LinkRig rig;
    SMS_JOB job;
    job.Message = QStringLiteral("Your table for 4 is ready at 19:30.");
    for (int i = 0; i < requests; ++i)
        job.Numbers << QStringLiteral("+65%1").arg(93000000 + i);
    const JOB_HEADER header{QStringLiteral("VexaAgent"), {}, SMSJobType, 1, UserOrigin, {}};
    int total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (rig.Agent().SubmitJob(header, job) != 0)
            qFatal("the agent refused the job");
        std::vector<int> perDevice;
        while (rig.Agent().GetPendingCount(perDevice) != 0)
            std::this_thread::sleep_for(2ms);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(taken.count());
        seconds += taken.count();
        total += requests;
    }
    state.counters["requests/s"] = double(total) / seconds;
}
BENCHMARK(BM_AgentHandOver)
    ->ArgNames({"requests"})
    ->Arg(3000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
