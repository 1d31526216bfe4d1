// The vote result window over a campaign of 50,000 votes from 20,000 numbers for ten options:
// a refresh (every opening and every flagging does one: the votes read from the database, the
// tally, the chart and both lists) and the recount that "Ignore duplicated votes" does. Target:
// a refresh well under 0.5 s.
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "ui/autoresponse/smsvoteresultdlg.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int VoteCount = 50000;
constexpr int VoterCount = 20000;

using vexa::platform::Database;

// A data folder holding the campaign and its votes, and the engine's store loaded from it, in
// the resource handler for every benchmark of the run.
class LoadedCampaign
{
public:
    static LoadedCampaign &Get()
    {
        static LoadedCampaign campaign;
        return campaign;
    }
    long CampaignID() const { return m_campaignID; }

private:
    LoadedCampaign()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        m_engine = std::make_unique<CAutoResponseManager>();
        if (m_engine->LoadRules() || m_engine->LoadPatternDetails() || m_engine->LoadActionDetails()
            || m_engine->LoadCampaigns())
            qFatal("the store did not load");
        CCampaignInfo campaign;
        campaign.CampaignName = QStringLiteral("Best Dish");
        for (int option = 1; option <= 10; ++option)
            campaign.Options << QStringLiteral("DISH%1").arg(option);
        m_engine->AddCampaign(campaign);
        m_campaignID = campaign.CampaignID;
        // The votes go in as one transaction: the engine adds them one SMS at a time.
        const QString source = QString::fromLatin1(Database::MainSource);
        vexa::platform::Transaction adding(source);
        const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
        for (int i = 0; i < VoteCount; ++i) {
            const QString option = QStringLiteral("DISH%1").arg(1 + (i * 7) % 10);
            Database::Exec(source,
                           QStringLiteral("INSERT INTO \"CampaignResult\" (\"CampaignID\", "
                                          "\"ResultID\", \"OptionName\", \"VoterNum\", "
                                          "\"Message\", \"Time\", \"Validity\") "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {qint64(m_campaignID), i + 1, option,
                            QStringLiteral("+6591%1").arg(i % VoterCount, 6, 10, QLatin1Char('0')),
                            QStringLiteral("VOTE %1 please").arg(option),
                            Database::ToDb(start.addSecs(i * 13)), i % 50 == 0 ? 0 : 1});
        }
        if (!adding.Commit())
            qFatal("the votes were not written");
        CResourceHandler::GetInstance()->SetAutoResponseManager(m_engine.get());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CAutoResponseManager> m_engine;
    long m_campaignID = 0;
};

void BM_VoteResultRefresh(benchmark::State &state)
{
    CSMSVoteResultDlg dialog;
    dialog.SetCampaignID(LoadedCampaign::Get().CampaignID());
    dialog.show(); // the first refresh
    QApplication::processEvents();
    if (dialog.Results().size() != size_t(VoteCount))
        state.SkipWithError("the votes were not read");
    for (auto _ : state) {
        dialog.RefreshResults();
        QApplication::processEvents(); // the lists and the chart catch up
    }
}
BENCHMARK(BM_VoteResultRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RecountIgnoringDuplicates(benchmark::State &state)
{
    CSMSVoteResultDlg dialog;
    dialog.SetCampaignID(LoadedCampaign::Get().CampaignID());
    dialog.show();
    for (auto _ : state)
        dialog.ShowVoteCount();
}
BENCHMARK(BM_RecountIgnoringDuplicates)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CResourceHandler::GetInstance()->SetAutoResponseManager(nullptr);
    CResourceHandler::Release();
    return 0;
}
