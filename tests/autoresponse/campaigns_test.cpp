// Campaigns decide contests and surveys: a vote counted twice, lost, or given to the wrong option
// or campaign changes the winner, a campaign whose options come back altered after a restart
// counts different words, and a failed write must leave the list and the tables as they were.
// Every case runs on SQLite and on PostgreSQL.
#include "arsfixture.h"
#include "autoresponse/actionsmsvote.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "support/backend.h"

#include <QSqlQuery>

using namespace vexa::test;
using vexa::platform::Database;

namespace {

// Each test runs once per backend. SetUp points the database at that backend inside a temporary
// folder and loads a manager from the tables. The destructor unregisters the manager before
// releasing the handler.
class CampaignTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        vexa::platform::Notifier::Install(&notices);
        VEXA_USE_BACKEND(GetParam(), folder.Path());
        Restart();
    }
    ~CampaignTest() override
    {
        CResourceHandler::GetInstance()->SetAutoResponseManager(nullptr);
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }

    // A new manager that loaded the campaigns from the tables, as after a start.
    void Restart()
    {
        // The new manager is registered before it replaces ars. The old one is destroyed only once
        // the handler already points at its successor.
        auto fresh = std::make_unique<CAutoResponseManager>();
        ASSERT_EQ(fresh->LoadCampaigns(), 0);
        CResourceHandler::GetInstance()->SetAutoResponseManager(fresh.get());
        ars = std::move(fresh);
    }

    // Returns the CampaignID that AddCampaign fills in, which stays 0 when the add fails.
    long Add(const QString &name, const QStringList &options, int maxVotes = 1,
             bool takeOnlyLatest = false)
    {
        CCampaignInfo info;
        info.CampaignName = name;
        info.Description = name + " description";
        info.Options = options;
        info.MaxVotesPerSMS = quint8(maxVotes);
        info.TakeOnlyLatest = takeOnlyLatest;
        EXPECT_EQ(ars->AddCampaign(info), 0);
        return info.CampaignID;
    }

    // Returns the ID of the last listed result, relying on results being listed in insertion
    // order, or 0 if the campaign has none.
    long Vote(long campaignID, const QString &voter, const QString &option)
    {
        CCampaignResult vote;
        vote.CampaignID = campaignID;
        vote.VoterNum = voter;
        vote.OptionName = option;
        vote.Message = option;
        vote.Validity = true;
        EXPECT_EQ(ars->AddCampaignResult(vote), 0);
        std::vector<CCampaignResult> all;
        EXPECT_EQ(ars->GetCampaignResults(campaignID, all), 0);
        return all.empty() ? 0 : all.back().ResultID;
    }

    // The campaign's votes as "number option".
    QStringList Votes(long campaignID) const
    {
        std::vector<CCampaignResult> results;
        EXPECT_EQ(ars->GetCampaignResults(campaignID, results), 0);
        QStringList votes;
        for (const CCampaignResult &result : results)
            votes << result.VoterNum + " " + result.OptionName;
        return votes;
    }

    QStringList Names() const
    {
        std::vector<CCampaignInfo> campaigns;
        ars->GetCampaignList(campaigns);
        QStringList names;
        for (const CCampaignInfo &campaign : campaigns)
            names << campaign.CampaignName;
        return names;
    }

    static void Sql(const QString &statement)
    {
        ASSERT_TRUE(Database::Exec(Database::MainSource, statement).ok) << statement.toStdString();
    }

    // Replaces a table by one that cannot be read or written. SQLite would read a missing
    // column's quoted name as a text, so there the table becomes a view of a missing table.
    void Break(const QString &table) const
    {
        // After the drop, the same name refers to something that cannot be read or written, so
        // every statement on it fails.
        Sql(QStringLiteral("DROP TABLE \"%1\"").arg(table));
        Sql(GetParam() == Backend::Sqlite
                ? QStringLiteral("CREATE VIEW \"%1\" AS SELECT * FROM \"Missing\"").arg(table)
                : QStringLiteral("CREATE TABLE \"%1\" (\"Other\" INTEGER)").arg(table));
    }

    // Runs action 9 with the campaign name on the test's own thread, so the vote is stored before
    // this returns.
    void RunVote(const QString &campaignName, const QString &sender, const QString &text)
    {
        CActionSMSVote action;
        SMS_RCV_ITEM item = Sms(sender, text);
        action.Execute(Entry(9, {campaignName}), item, sender);
    }

    TempDataFolder folder;
    vexa::platform::FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    vexa::platform::ScopedClock installedClock{&clock};
    vexa::platform::RecordingNotifier notices;
    std::unique_ptr<CAutoResponseManager> ars;
};

TEST_P(CampaignTest, OptionListsComeBackAsTheyWereWritten)
{
    struct Case
    {
        const char *name;
        QString stored;
        QStringList options;
    };
    const std::vector<Case> cases{
        {"each option ends in ;", "RED;GREEN;BLUE;", {"RED", "GREEN", "BLUE"}},
        {"two ; in a row keep an empty option", "RED;;BLUE;", {"RED", "", "BLUE"}},
        {"a last option without ; is read", "RED;GREEN", {"RED", "GREEN"}},
        {"a lone ; is one empty option", ";", {""}},
        {"no text, no options", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ";" ends an option rather than separating options. "RED;;BLUE;" gives three options with
        // an empty middle one, and a final option without ";" is still read.
        EXPECT_EQ(CCampaignInfo::SplitOptions(c.stored), c.options);
        // What the list writes reads back the same, also after a restart.
        const long id = Add(c.name, c.options);
        CCampaignInfo loaded;
        Restart();
        ars->GetCampaign(id, loaded);
        EXPECT_EQ(loaded.Options, c.options);
        EXPECT_EQ(loaded.CampaignName, c.name);
    }
    // A row written by another program without the last ";".
    Sql("INSERT INTO \"CampaignInfo\" (\"CampaignID\", \"CampaignName\", \"Description\", "
        "\"OptionList\", \"TakeOnlyLatest\", \"MaxVotesPerSMS\") VALUES (40, 'Raw', '', 'A;;B', 1, "
        "3)");
    // Restarting reads the hand-written row with ID 40 into the list.
    Restart();
    CCampaignInfo raw;
    ars->GetCampaign(40, raw);
    EXPECT_EQ(raw.Options, QStringList({"A", "", "B"}));
    EXPECT_TRUE(raw.TakeOnlyLatest);
    EXPECT_EQ(raw.MaxVotesPerSMS, 3);
    // The next ID is one above the highest ID in the table: 40 + 1 = 41.
    EXPECT_EQ(Add("After raw", {}), 41) << "the highest ID is taken from the table";
}

TEST_P(CampaignTest, AnUpdatedCampaignMovesLastAndAnUnknownIDChangesNothing)
{
    const long first = Add("First", {"A"});
    Add("Second", {"B"});
    CCampaignInfo changed;
    ars->GetCampaign(first, changed);
    changed.CampaignName = "First, renamed";
    changed.Options = {"A", "C"};
    changed.MaxVotesPerSMS = 2;
    changed.TakeOnlyLatest = true;
    EXPECT_EQ(ars->UpdateCampaign(changed), 0);
    // An updated campaign leaves its place and moves to the end of the in-memory list.
    EXPECT_EQ(Names(), QStringList({"Second", "First, renamed"}));

    CCampaignInfo ghost = changed;
    ghost.CampaignID = 99;
    ghost.CampaignName = "Ghost";
    // An unknown ID still returns 0 but adds nothing to the list.
    EXPECT_EQ(ars->UpdateCampaign(ghost), 0);
    EXPECT_EQ(Names(), QStringList({"Second", "First, renamed"}));

    // The table holds the change (in insertion order, so First is first again after a start).
    Restart();
    // After a restart the list follows the table's insertion order, so First leads again.
    EXPECT_EQ(Names(), QStringList({"First, renamed", "Second"}));
    CCampaignInfo loaded;
    ars->GetCampaign(first, loaded);
    EXPECT_EQ(loaded.Options, QStringList({"A", "C"}));
    EXPECT_EQ(loaded.MaxVotesPerSMS, 2);
    EXPECT_TRUE(loaded.TakeOnlyLatest);
    // The description was never edited: changed was copied from GetCampaign, so the update keeps
    // it.
    EXPECT_EQ(loaded.Description, "First description");
}

TEST_P(CampaignTest, DeleteTakesTheVotesAndIDsOnlyRise)
{
    const long kept = Add("Kept", {"A"});
    const long gone = Add("Gone", {"A"});
    EXPECT_EQ(gone, kept + 1);
    Vote(kept, "+6591110000", "A");
    const long lastVote = Vote(gone, "+6592220000", "A");
    // Deleting a campaign also removes its votes. The other campaign's vote stays.
    EXPECT_EQ(ars->DeleteCampaign(gone), 0);
    EXPECT_EQ(Names(), QStringList({"Kept"}));
    EXPECT_EQ(Votes(gone), QStringList());
    EXPECT_EQ(Votes(kept), QStringList({"+6591110000 A"}));
    // Deleting an unknown ID succeeds and changes nothing.
    EXPECT_EQ(ars->DeleteCampaign(77), 0) << "no such campaign";
    EXPECT_EQ(Names(), QStringList({"Kept"}));

    // Neither the deleted campaign's ID nor its vote's ID comes back while the program runs.
    EXPECT_EQ(Add("New", {"A"}), gone + 1);
    // The deleted vote's ID is not reused: the next vote gets lastVote + 1 although that row is
    // gone.
    EXPECT_EQ(Vote(kept, "+6591110000", "A"), lastVote + 1);
    Restart();
    EXPECT_EQ(Names(), QStringList({"Kept", "New"}));
}

TEST_P(CampaignTest, ValidityIsSetOnTheListedVotesOnly)
{
    const long id = Add("Poll", {"A", "B"});
    const long a = Vote(id, "1", "A");
    const long b = Vote(id, "2", "B");
    const long c = Vote(id, "3", "A");
    // Validity 0 is written only to results a and c. The unknown ID 555 is ignored without an
    // error, and b stays valid.
    EXPECT_EQ(ars->UpdateCampaignResults({a, c, 555}, 0), 0);
    std::vector<CCampaignResult> results;
    ASSERT_EQ(ars->GetCampaignResults(id, results), 0);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].ResultID, a);
    EXPECT_FALSE(results[0].Validity);
    EXPECT_EQ(results[1].ResultID, b);
    EXPECT_TRUE(results[1].Validity);
    EXPECT_FALSE(results[2].Validity);
    // Passing 1 makes a valid again.
    EXPECT_EQ(ars->UpdateCampaignResults({a}, 1), 0);
    ASSERT_EQ(ars->GetCampaignResults(id, results), 0);
    EXPECT_TRUE(results[0].Validity);
}

TEST_P(CampaignTest, ABrokenTableGives402AndChangesNothing)
{
    const long first = Add("First", {"A"});
    Add("Second", {"B"});
    Vote(first, "1", "A");

    Break("CampaignResult");
    CCampaignResult vote;
    vote.CampaignID = first;
    EXPECT_EQ(ars->AddCampaignResult(vote), 402);
    // The vector starts with one element, so the size check shows that a failed read leaves the
    // caller's vector untouched.
    std::vector<CCampaignResult> untouched(1);
    EXPECT_EQ(ars->GetCampaignResults(first, untouched), 402);
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_EQ(ars->UpdateCampaignResults({1}, 0), 402);
    EXPECT_EQ(ars->DeleteVoterResults(first, "1"), 402);
    // The campaign row goes only with its votes: the row stays, and so does the list entry.
    EXPECT_EQ(ars->DeleteCampaign(first), 402);
    EXPECT_EQ(Names(), QStringList({"First", "Second"}));
    int rows = 0;
    // Counts the rows directly in the table, independent of the manager's list.
    ASSERT_TRUE(Database::Select(Database::MainSource,
                                 "SELECT \"CampaignName\" FROM \"CampaignInfo\"", {},
                                 [&](const QSqlQuery &) { return ++rows, true; }));
    EXPECT_EQ(rows, 2);

    Break("CampaignInfo");
    CCampaignInfo added;
    added.CampaignName = "Third";
    EXPECT_EQ(ars->AddCampaign(added), 402);
    // A failed add leaves CampaignID at 0.
    EXPECT_EQ(added.CampaignID, 0);
    CCampaignInfo changed;
    ars->GetCampaign(first, changed);
    changed.CampaignName = "Changed";
    EXPECT_EQ(ars->UpdateCampaign(changed), 402);
    EXPECT_EQ(Names(), QStringList({"First", "Second"}));
    // A broken table is not an unreachable database, so no notice is raised.
    EXPECT_TRUE(notices.Notices().empty()) << "the database itself was reachable";

    CAutoResponseManager fresh;
    // A manager started over the broken CampaignInfo table stops with 402.
    EXPECT_EQ(fresh.Init(), 402) << "the start-up stops";
}

TEST_P(CampaignTest, AnUnreachableDatabaseIsToldWithTheLockFree)
{
    Add("Kept", {"A"});
    LockCheckingNotifier notifier;
    vexa::platform::Notifier::Install(&notifier);
    // The main database now points into a folder that does not exist, so the next write cannot
    // open it.
    folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                        + folder.File("missing/VexaMain.db").toUtf8() + "\n");
    Database::CloseThreadConnections();
    Database::ReloadConfig();
    CCampaignInfo added;
    EXPECT_EQ(ars->AddCampaign(added), 402);
    vexa::platform::Notifier::Install(&notices);
    EXPECT_FALSE(notifier.texts.isEmpty());
    // The notice was raised after the database lock had been released.
    EXPECT_TRUE(notifier.lockFree);
    EXPECT_EQ(Names(), QStringList({"Kept"}));
}

// Words are split at blanks, tabs, commas, line feeds and full stops, and matched against options
// in any case. A carriage return stays part of the word, and an option containing a separator can
// never match. Votes are stored in the order the SMS names them, each option once, up to
// MaxVotesPerSMS. TakeOnlyLatest first deletes the number's earlier votes, even when the new SMS
// matches nothing or the maximum is 0. Voter numbers compare without case. An option listed twice
// yields a vote for each listing: "red green" over RED, GREEN, RED stores RED, RED, GREEN.
TEST_P(CampaignTest, VotesOfAnSMS)
{
    const QStringList colours{"RED", "GREEN", "BLUE"};
    struct Sent
    {
        QString sender, text;
    };
    struct Case
    {
        const char *name;
        QStringList options;
        int maxVotes;
        bool takeOnlyLatest;
        QString ruleNames; // the campaign name the rule's action gives
        std::vector<Sent> sms;
        QStringList votes; // "number option", in the order stored
    };
    const std::vector<Case> cases{
        {"the option that comes first wins with one vote",
         colours,
         1,
         false,
         "Colour",
         {{"1", "I like green and red"}},
         {"1 GREEN"}},
        {"two votes in the order the SMS names them",
         colours,
         2,
         false,
         "Colour",
         {{"1", "I like green and red"}},
         {"1 GREEN", "1 RED"}},
        {"a full stop ends a word", colours, 1, false, "Colour", {{"1", "red."}}, {"1 RED"}},
        {"no partial word", colours, 1, false, "Colour", {{"1", "reds"}}, {}},
        {"a carriage return belongs to the word",
         colours,
         1,
         false,
         "Colour",
         {{"1", "red\r\n"}},
         {}},
        {"tab, comma and line feed separate",
         colours,
         3,
         false,
         "Colour",
         {{"1", "blue,\tgreen\nred"}},
         {"1 BLUE", "1 GREEN", "1 RED"}},
        {"an option written twice counts once",
         colours,
         3,
         false,
         "Colour",
         {{"1", "red red RED"}},
         {"1 RED"}},
        {"options holding a blank, comma or full stop never match",
         {"light blue", "a,b", "x.y"},
         3,
         false,
         "Colour",
         {{"1", "light blue a,b x.y"}},
         {}},
        {"an unknown campaign stores nothing", colours, 1, false, "Flavour", {{"1", "red"}}, {}},
        {"the campaign name in other case", colours, 1, false, "cOLOUR", {{"1", "red"}}, {"1 RED"}},
        {"every SMS counts without TakeOnlyLatest",
         colours,
         1,
         false,
         "Colour",
         {{"1", "red"}, {"1", "blue"}},
         {"1 RED", "1 BLUE"}},
        {"TakeOnlyLatest keeps the number's latest SMS and the others' votes",
         colours,
         1,
         true,
         "Colour",
         {{"1", "red"}, {"2", "green"}, {"1", "blue"}},
         {"2 GREEN", "1 BLUE"}},
        {"TakeOnlyLatest deletes even when the new SMS holds no option",
         colours,
         1,
         true,
         "Colour",
         {{"1", "red"}, {"2", "green"}, {"1", "hello"}},
         {"2 GREEN"}},
        {"the voter's number ignores case",
         colours,
         1,
         true,
         "Colour",
         {{"abc", "red"}, {"ABC", "blue"}},
         {"ABC BLUE"}},
        {"max 0 stores nothing but still deletes",
         colours,
         0,
         true,
         "Colour",
         {{"1", "red"}, {"1", "green"}},
         {}},
        {"an option listed twice is stored twice",
         {"RED", "GREEN", "RED"},
         3,
         false,
         "Colour",
         {{"1", "red green"}},
         {"1 RED", "1 RED", "1 GREEN"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the name "Colour". The delete at the end of each case is needed
        // because the first campaign of a name takes the vote, and an earlier case's campaign
        // would otherwise catch it.
        const long id = Add("Colour", c.options, c.maxVotes, c.takeOnlyLatest);
        for (const Sent &sms : c.sms)
            RunVote(c.ruleNames, sms.sender, sms.text);
        EXPECT_EQ(Votes(id), c.votes);
        ASSERT_EQ(ars->DeleteCampaign(id), 0);
    }
}

TEST_P(CampaignTest, AVoteKeepsTheWholeSMSTheTimeAndIsValid)
{
    const long id = Add("Colour", {"RED", "GREEN"}, 2);
    // Max 2 with "Green, then red!" stores one vote. The "," ends "Green", but "!" is no
    // separator, so "red!" is not the word red.
    RunVote("Colour", "+6591234567", "Green, then red!");
    std::vector<CCampaignResult> results;
    ASSERT_EQ(ars->GetCampaignResults(id, results), 0);
    ASSERT_EQ(results.size(), 1u) << "\"red!\" is not the word red";
    EXPECT_EQ(results[0].CampaignID, id);
    EXPECT_EQ(results[0].OptionName, "GREEN");
    EXPECT_EQ(results[0].VoterNum, "+6591234567");
    EXPECT_EQ(results[0].Message, "Green, then red!");
    // The vote keeps the whole message and the fixed clock's time, and is stored as valid.
    EXPECT_EQ(results[0].Time, clock.Now());
    EXPECT_TRUE(results[0].Validity);
}

TEST_P(CampaignTest, OfTwoCampaignsOfOneNameTheFirstGetsTheVote)
{
    const long first = Add("Colour", {"RED"});
    const long second = Add("COLOUR", {"RED"});
    // The name matches both campaigns in any case. Only the first added, in list order, gets the
    // vote.
    RunVote("colour", "1", "red");
    EXPECT_EQ(Votes(first), QStringList({"1 RED"}));
    EXPECT_EQ(Votes(second), QStringList());
}

TEST_P(CampaignTest, ALostVoteIsLogged)
{
    // Debug output is switched on so the lost vote's log line is written to the folder.
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    Add("Colour", {"RED"});
    Break("CampaignResult");
    RunVote("Colour", "+6591234567", "red");
    // A vote that cannot be stored leaves this log line, naming the voter, the option and the
    // campaign.
    EXPECT_TRUE(folder.DebugLog().contains("ATTENTION: Vote of +6591234567 for RED in campaign "
                                           "Colour lost"));
}

// Creates one instance of every test above for each backend.
VEXA_INSTANTIATE_ON_BACKENDS(CampaignTest);

} // namespace
