// The train-times rule answers "RAIL <from>,<to>" from a journey planner's web page. The planner
// reads the exact query it always got, so the address is checked byte for byte; the station list
// is a real legacy workbook; small recorded pages stand in for the planner on a loopback peer.
// What must never happen: an answer built from the page of an earlier request, a list of fewer
// than three stations read past its end, a huge page read without limit, or a planner slow to
// answer holding the database, the other SMS or a stop.
#include "arsfixture.h"
#include "autoresponse/actionmetrolan.h"
#include "autoresponse/rulespending.h"
#include "core/spreadsheet.h"
#include "httpgateway/httpgateway.h"
#include "platform/inifile.h"
#include "platform/serialisedwrite.h"
#include "support/waituntil.h"

#include <QFile>

using namespace vexa::test;
using vexa::testing::GatewayReply;
using vexa::testing::HttpGateway;

namespace {

// The first entry is a header, never a station: the cases below never suggest it, and a list of
// only "Station" finds nothing. "Euston " keeps its trailing blank, so the trim case and the
// suggestion texts depend on it.
const QStringList Stations{"Station Name",        "Aldgate", "Bank", "Euston ",
                           "Kings Cross (North)", "Victoria"};

// When the file cannot be opened, the failure is recorded with the file's name and the test goes
// on with whatever readAll gives for an unopened file, which is an empty page.
QByteArray Fixture(const QString &name)
{
    QFile file(QStringLiteral(VEXA_ARS_FIXTURES "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Content-Length is taken from the body's size, so the client reads exactly the body. Connection:
// close ends each exchange, so every Ask that reaches the planner needs a page queued of its own.
GatewayReply Page(const QByteArray &body, const QByteArray &contentType = "text/html")
{
    return {GatewayReply::Raw,
            0,
            "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
            {}};
}

// Each test starts with the legacy station workbook in the folder, ARS.ini pointing at the
// loopback gateway, and the interfaces started. Replies are recorded from the start.
class MetrolanTest : public AutoResponseTest
{
protected:
    MetrolanTest()
    {
        // The action reads the station list from this copy at every request; the test that removes
        // it checks that a missing list gives no reply.
        EXPECT_TRUE(QFile::copy(QStringLiteral(VEXA_ARS_FIXTURES "/Train Station1.xls"),
                                folder.File("Train Station1.xls")));
        // The host has no trailing slash, and the request path the gateway records starts with
        // "/fullEnquiry.asp".
        SetHost(QStringLiteral("http://127.0.0.1:%1").arg(gateway.Port()));
        StartInterfaces();
    }
    void SetHost(const QString &host)
    {
        // An ASSERT inside a void helper returns only from the helper, so a failed write stops
        // here while the calling test keeps running.
        ASSERT_TRUE(
            vexa::platform::IniFile::Write(folder.File("ARS.ini"), "TrainTimes", "Host", host));
    }
    // Runs the action with the message and gives the replies it sent.
    std::vector<ReceivedJob> Ask(const QString &text)
    {
        // TakeJobs returns every job recorded so far, not only new ones. Counting first and
        // slicing afterwards keeps only this Execute's replies: with 2 jobs already recorded and
        // one new reply, the slice holds just the third.
        const size_t before = TakeJobs().size();
        SMS_RCV_ITEM item = Sms("+6591234567", text);
        // The slice is taken right after Execute returns, so any reply must already be recorded by
        // then.
        action.Execute(Entry(12, {}), item, "+6591234567");
        const std::vector<ReceivedJob> jobs = TakeJobs();
        return std::vector<ReceivedJob>(jobs.begin() + long(before), jobs.end());
    }
    QString AskText(const QString &text)
    {
        const auto jobs = Ask(text);
        // On an empty result, AskText returns an empty string instead of indexing jobs[0], so a
        // missing reply shows up as a failed comparison.
        EXPECT_EQ(jobs.size(), 1u);
        return jobs.empty() ? QString() : jobs[0].body.Message;
    }
    bool LogHas(const QString &text) const { return DebugLog().contains(text.toUtf8()); }

    HttpGateway gateway;
    // One action serves every Ask in a test. Whatever it keeps between requests, such as its
    // parser's page, is still there for later asks; the failed-fetch test relies on this.
    CActionMetrolan action{{"VexaTest", std::chrono::seconds(5), false}};
};

TEST(Metrolan, TheTimeGoesInTwelveHourFormInStepsOfFiveMinutes)
{
    struct Case
    {
        int hour, minute;
        const char *text;
    };
    // The hour is written in twelve-hour form: 0 becomes 12am and 12 becomes 12pm. Minutes are not
    // zero-padded, and ":" is sent as %3A. Minutes mostly go up to the next five (0:03 to 12:5am,
    // 11:06 to 11:10am, 12:11 to 12:15pm). But 0:01 and 0:02 stay at 12:0am, and 23:58 and 23:59
    // stay at 11:55pm, so the time never passes midnight.
    const std::vector<Case> cases{
        {0, 0, "12%3A0am"},    {0, 1, "12%3A0am"},    {0, 2, "12%3A0am"},    {0, 3, "12%3A5am"},
        {1, 5, "1%3A5am"},     {11, 6, "11%3A10am"},  {11, 10, "11%3A10am"}, {12, 7, "12%3A10pm"},
        {12, 11, "12%3A15pm"}, {13, 16, "1%3A20pm"},  {15, 30, "3%3A30pm"},  {15, 31, "3%3A35pm"},
        {18, 45, "6%3A45pm"},  {23, 46, "11%3A50pm"}, {23, 50, "11%3A50pm"}, {23, 51, "11%3A55pm"},
        {23, 58, "11%3A55pm"}, {23, 59, "11%3A55pm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CActionMetrolan::TimeText(QTime(c.hour, c.minute)), c.text)
            << c.hour << ":" << c.minute;
}

TEST(Metrolan, ALocationValueRepeatsTheStationThreeTimes)
{
    // The name gets "+Station", with each blank as "+". The result is written three times: the
    // first ends in "~~;" (%7E%7E%3B), the second in ";", and the third in "~~LOCATION".
    EXPECT_EQ(CActionMetrolan::LocationValue("BANK"),
              "BANK+Station%7E%7E%3BBANK+Station%3BBANK+Station%7E%7ELOCATION");
    const QString kings = "KINGS+CROSS+%28NORTH%29+Station";
    EXPECT_EQ(CActionMetrolan::LocationValue("KINGS CROSS (NORTH)"),
              kings + "%7E%7E%3B" + kings + "%3B" + kings + "%7E%7ELOCATION");
    // Only the first bracket of each kind is encoded.
    EXPECT_TRUE(CActionMetrolan::LocationValue("A (B) (C)").startsWith("A+%28B%29+(C)+Station"));
}

TEST(Metrolan, AMissingStationGetsItsNeighboursAsSuggestions)
{
    struct Case
    {
        const char *name;
        QStringList stations;
        QString search;
        bool found;
        QStringList suggestions;
    };
    const QStringList two{"Station", "Bank", "Victoria"};
    // Each name is compared trimmed and without regard to case. When no name matches, three
    // neighbouring entries are suggested, and the window is clamped to the ends of the list. For
    // "CANNON", the stop is "Euston ", the first name that sorts after it, so the result is
    // "Bank", "Euston " and "Kings Cross (North)". An empty search gives the last three, and a
    // list shorter than three gives every station it has.
    const std::vector<Case> cases{
        {"found, whatever its case", Stations, "ALDGATE", true, {}},
        {"found once the entry is trimmed", Stations, "EUSTON", true, {}},
        {"before the first: the first three",
         Stations,
         "ABBEY",
         false,
         {"Aldgate", "Bank", "Euston "}},
        {"stopping at the second: around it",
         Stations,
         "ALDGATE EAST",
         false,
         {"Aldgate", "Bank", "Euston "}},
        {"in the middle: the one before, the stop and the one after",
         Stations,
         "CANNON",
         false,
         {"Bank", "Euston ", "Kings Cross (North)"}},
        {"stopping at the last: the last three",
         Stations,
         "UXBRIDGE",
         false,
         {"Euston ", "Kings Cross (North)", "Victoria"}},
        {"after the last: the last three",
         Stations,
         "WATERLOO",
         false,
         {"Euston ", "Kings Cross (North)", "Victoria"}},
        {"empty: the last three",
         Stations,
         "",
         false,
         {"Euston ", "Kings Cross (North)", "Victoria"}},
        {"two stations, at the start", two, "ABBEY", false, {"Bank", "Victoria"}},
        {"two stations, in the middle", two, "CANNON", false, {"Bank", "Victoria"}},
        {"two stations, at the end", two, "WATERLOO", false, {"Bank", "Victoria"}},
        {"one station", {"Station", "Bank"}, "CANNON", false, {"Bank"}},
        {"no station", {"Station"}, "CANNON", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CActionMetrolan::StationSearch search
            = CActionMetrolan::FindStation(c.stations, c.search);
        EXPECT_EQ(search.found, c.found);
        EXPECT_EQ(search.suggestions, c.suggestions);
    }
}

TEST_F(MetrolanTest, AskingForKnownStationsSendsTheExactQueryAndAnswersTheDepartures)
{
    // Seconds are dropped and 12:07 goes up to 12:10pm. The date is sent as day/month/year with
    // "/" as %2F, so 5 March gives 5%2F3%2F2026.
    clock.Set(QDateTime(QDate(2026, 3, 5), QTime(12, 7, 30)));
    gateway.Queue(Page(Fixture("three_options.html")));
    // Lower case, a lowercase keyword and blanks around the comma still find both stations. The
    // query and the reply use each name in upper case and trimmed.
    const auto jobs = Ask("rail kings cross (north) , bank");

    const QString kings = "KINGS+CROSS+%28NORTH%29+Station";
    const QString bank = "BANK+Station";
    // Every parameter is sent in a fixed order, the empty ones included, so the whole path is
    // compared rather than single parameters.
    const QByteArray expected
        = ("/fullEnquiry.asp?PageMode=&Vehicle=Train&WalkSpeed=NORMAL&Priority=&IsAfter=A"
           "&Date=5%2F3%2F2026&MaxChanges=-1&FromLocType=&ToLocType=&ViaLocType=&NotViaLocType="
           "&Wheelchair=&Time=12%3A10pm&FromLoc="
           + kings + "%7E%7E%3B" + kings + "%3B" + kings + "%7E%7ELOCATION&ToLoc=" + bank
           + "%7E%7E%3B" + bank + "%3B" + bank + "%7E%7ELOCATION")
              .toLatin1();
    ASSERT_EQ(gateway.RequestCount(), 1);
    EXPECT_EQ(gateway.Requests()[0].method, "GET");
    // Comparing std::string values makes a mismatch print both paths in full.
    EXPECT_EQ(gateway.Requests()[0].path.toStdString(), expected.toStdString());

    // Option 4 is missing, so option 5 is not read; the second option has no platform of its own.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Message, "From: KINGS CROSS (NORTH)\r\nTo: BANK\r\nNext train is at\r\n"
                                    "10:15 - Platform 2\r\n10:30 - Platform 2\r\n"
                                    "10:45 - Platform 1\r\n");
    // The reply goes to the GSM terminal interface, uses data coding scheme 0, is addressed to the
    // sender alone, and carries no sender ID.
    EXPECT_EQ(jobs[0].interface, "GSMTerminalManager");
    EXPECT_EQ(jobs[0].body.DCS, 0);
    EXPECT_EQ(jobs[0].body.Numbers, QStringList{"+6591234567"});
    EXPECT_TRUE(jobs[0].header.SenderID.isEmpty());
}

TEST_F(MetrolanTest, TheTimeOfDayGoesIntoTheQuery)
{
    // These are the two ends of the day. The first comes out as 12:0am of the same date, and the
    // last does not pass midnight into the next date.
    const std::vector<std::pair<QTime, QByteArray>> times{{QTime(0, 1), "&Time=12%3A0am&"},
                                                          {QTime(23, 58), "&Time=11%3A55pm&"}};
    for (const auto &[time, part] : times) {
        clock.Set(QDateTime(QDate(2026, 12, 31), time));
        gateway.Queue(Page(Fixture("no_service.html")));
        Ask("RAIL bank,victoria");
        // Each pass queues its own page, so back() is the request this pass made.
        const QByteArray path = gateway.Requests().back().path;
        EXPECT_TRUE(path.contains(part)) << path.data();
        EXPECT_TRUE(path.contains("&Date=31%2F12%2F2026&")) << path.data();
    }
}

TEST_F(MetrolanTest, APageWithoutDeparturesGivesTheNoServiceText)
{
    gateway.Queue(Page(Fixture("no_service.html")));
    EXPECT_EQ(AskText("RAIL BANK,VICTORIA"),
              "From: BANK\r\nTo: VICTORIA\r\nThere does not appear to be any service at this "
              "time between the locations you have specified.");
}

TEST_F(MetrolanTest, AFailedFetchAfterAGoodOneSendsNoReply)
{
    gateway.Queue(Page(Fixture("three_options.html")));
    gateway.Queue({GatewayReply::Drop, 0, {}, {}});
    gateway.Queue(GatewayReply::Ok("busy", 503));
    EXPECT_EQ(Ask("RAIL bank,victoria").size(), 1u);
    EXPECT_TRUE(Ask("RAIL bank,victoria").empty());
    // The dropped fetch has already emptied the page the parser keeps, so the next ask cannot
    // answer from the first request's page.
    EXPECT_TRUE(action.Parser().GetPage().isEmpty());
    EXPECT_TRUE(Ask("RAIL bank,victoria").empty());
    // Exactly three requests means each ask tried once and no failure was retried.
    EXPECT_EQ(gateway.RequestCount(), 3);
    EXPECT_TRUE(LogHas("ATTENTION: Metrolan: no page from http://127.0.0.1:"));
    EXPECT_TRUE(LogHas("the answer had status 503; no reply"));
}

TEST_F(MetrolanTest, APageIsReadUpToTwoMegabytes)
{
    // The departures lie past the first 2 MB of a 3 MB page: they are not read.
    QByteArray page(CWebPageReader::MaxPageBytes + 512 * 1024, ' ');
    page += Fixture("three_options.html");
    page += QByteArray(3 * 1024 * 1024 - page.size(), ' ');
    gateway.Queue(Page(page));
    EXPECT_EQ(AskText("RAIL bank,victoria"),
              "From: BANK\r\nTo: VICTORIA\r\nThere does not appear to be any service at this "
              "time between the locations you have specified.");
    // What the parser keeps ends exactly at the limit, neither shorter nor longer.
    EXPECT_EQ(action.Parser().GetPage().size(), CWebPageReader::MaxPageBytes);
}

TEST_F(MetrolanTest, APageIsDecodedByItsDeclaredCharsetAndAsLatin1WithoutOne)
{
    // The charset is quoted in the header, and the quotes must be stripped for the page to be read
    // as UTF-8.
    gateway.Queue(Page(Fixture("utf8_page.html"), "text/html; charset=\"UTF-8\""));
    EXPECT_EQ(AskText("RAIL bank,victoria"),
              QString::fromUtf8("From: BANK\r\nTo: VICTORIA\r\nNext train is at\r\n"
                                "10:15 - Platform 3 \u00e9st \u2192 Caf\u00e9\r\n"));
    // With no charset declared, each byte is read as one Latin-1 character, so the fixture's
    // single é byte gives "Café".
    gateway.Queue(Page(Fixture("latin1_page.html")));
    EXPECT_EQ(AskText("RAIL bank,victoria"),
              QString::fromUtf8("From: BANK\r\nTo: VICTORIA\r\nNext train is at\r\n"
                                "09:05 - Platform 2 Caf\u00e9\r\n"));
}

TEST_F(MetrolanTest, UnknownStationsGetSuggestionsWithoutARequest)
{
    // Only the starting station is unknown here, so only its part is sent. Suggestions are joined
    // with "," and no blank, and "Euston " keeps its trailing blank.
    EXPECT_EQ(AskText("RAIL cannon, victoria"),
              "We are unable to find the stations you requested. Suggestion for starting "
              "station: Bank,Euston ,Kings Cross (North).");
    // The keyword is recognised after other words and in any case. ZOO sorts after the last
    // station, so it gets the last three.
    EXPECT_EQ(AskText("please rail ABBEY,ZOO"),
              "We are unable to find the stations you requested. Suggestion for starting "
              "station: Aldgate,Bank,Euston . Suggestion for dest station: Euston ,Kings Cross "
              "(North),Victoria.");
    // An empty destination gets the last three, as the empty search does in FindStation.
    EXPECT_EQ(AskText("RAIL bank,"),
              "We are unable to find the stations you requested. Suggestion for dest station: "
              "Euston ,Kings Cross (North),Victoria.");
    // No unknown station causes a request; the suggestions come from the list alone.
    EXPECT_EQ(gateway.RequestCount(), 0);
}

TEST_F(MetrolanTest, AShortStationListSuggestsWhatItHas)
{
    // A list the spreadsheet wrote (an Excel workbook in place of the legacy file).
    QFile::remove(folder.File("Train Station1.xls"));
    // The workbook is written at the same path the action reads, and its header row is skipped
    // just as the legacy file's is.
    CSpreadSheet sheet(folder.File("Train Station1.xls"), "Sheet1", false);
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddHeaders({"Station"}));
    ASSERT_TRUE(sheet.AddRow({"Bank"}));
    ASSERT_TRUE(sheet.AddRow({"Victoria"}));
    ASSERT_TRUE(sheet.Commit());
    // ANGEL is missing and the list holds only two stations, so both are suggested. BANK is found,
    // so there is no destination part.
    EXPECT_EQ(AskText("RAIL ANGEL,BANK"), "We are unable to find the stations you requested. "
                                          "Suggestion for starting station: Bank,Victoria.");
}

TEST_F(MetrolanTest, MessagesItCannotReadAndMissingSettingsGetNoReply)
{
    // A different keyword gets no reply.
    EXPECT_TRUE(Ask("TRAIN bank,victoria").empty());
    // Without a comma, the message cannot be split into two stations.
    EXPECT_TRUE(Ask("RAIL bank victoria").empty());
    EXPECT_TRUE(Ask("bank, RAIL victoria").empty()); // no "," after the keyword

    // An empty Host stops the request before any station check. The log says so, and nothing is
    // sent.
    SetHost("");
    EXPECT_TRUE(Ask("RAIL bank,victoria").empty());
    EXPECT_TRUE(LogHas("ATTENTION: Metrolan: ARS.ini [TrainTimes] Host is empty; no request"));

    // Without the station list there is no reply either, and the log names the full path of the
    // missing list.
    QFile::remove(folder.File("Train Station1.xls"));
    EXPECT_TRUE(Ask("RAIL bank,victoria").empty());
    EXPECT_TRUE(LogHas("Metrolan: the station list " + folder.File("Train Station1.xls")
                       + " is missing or cannot be read; no reply"));
    // None of these messages reached the planner.
    EXPECT_EQ(gateway.RequestCount(), 0);
}

// While the planner holds its page the rule loop waits for nothing: the database takes other
// writes, the next SMS is answered, and the held SMS keeps its mark until its page has come and
// its reply is queued. A stop then cancels a held request at once and leaves its SMS's mark, so
// the next start asks again and answers once.
TEST_F(MetrolanTest, AHeldPageHoldsNeitherTheDatabaseNorTheNextSmsNorAStop)
{
    // A held reply keeps the request open until ReleaseHeld, so the planner looks slow to answer.
    GatewayReply held = Page(Fixture("three_options.html"));
    held.held = true;
    // Only the train-times action is built with these options; every other action name goes to the
    // stock factory.
    const CActionFactory::Maker maker = [](const QString &name) -> std::unique_ptr<CActionItem> {
        if (name.compare("Metrolan Project", Qt::CaseInsensitive) == 0)
            return std::make_unique<CActionMetrolan>(
                vexa::platform::HttpClient::Options{"VexaTest", std::chrono::minutes(1), false});
        return CActionFactory::CreateAction(name);
    };
    StartManager(maker);
    // The no-rule reply answers the second SMS, which shows that its rules ran while the page was
    // held.
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("Thanks");
    Add(MakeRule("Rail", {Pattern(1, "rail")}, {Entry(12, {})}));
    ASSERT_TRUE(CRulesPending::EnsureTable());
    // Counts the marks still in the table, one for each SMS whose rules have not ended.
    const auto marks = [] {
        std::vector<CRulesPending::Entry> left;
        EXPECT_TRUE(CRulesPending::Load(left));
        return left.size();
    };
    // The mark is written before the SMS is posted, as it is for a recorded SMS, so a stop can
    // leave it for the next start.
    const auto post = [&](long mark, const QString &sender, const QString &text) {
        const SMS_RCV_ITEM item = Sms(sender, text);
        ASSERT_TRUE(CRulesPending::Add(mark, item));
        ars->PostRecordedSms(item, mark);
    };

    gateway.Queue(held);
    post(1, "+6591110001", "RAIL bank,victoria");
    // Waiting for the request to arrive makes sure the page is being held before the other work is
    // tried.
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 1; }));
    const QString main = QString::fromLatin1(vexa::platform::Database::MainSource);
    EXPECT_TRUE(vexa::platform::SerialisedWrite::Run(main, "Other", [&] {
        return vexa::platform::Database::Exec(main, "CREATE TABLE \"Other\" (\"Done\" INTEGER)");
    })) << "another write waited for the page";
    post(2, "+6591110002", "opening hours?");
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() == 1; }))
        << "the next SMS waited for the page";
    EXPECT_EQ(TakeJobs()[0].body.Message, "Thanks");
    // One mark is left: the held SMS keeps its own, while the answered SMS's mark is already gone.
    EXPECT_TRUE(WaitUntil([&] { return marks() == 1; })) << "the answered SMS kept its mark or the held one lost it";

    ASSERT_EQ(gateway.ReleaseHeld(), 1);
    // Both conditions are waited on together, because the reply being queued and the mark being
    // removed happen apart.
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() == 2 && marks() == 0; }));
    // TakeJobs holds every job so far, so index 1 is the reply released from the held page.
    EXPECT_EQ(TakeJobs()[1].body.Numbers, QStringList{"+6591110001"});
    EXPECT_TRUE(TakeJobs()[1].body.Message.startsWith("From: BANK\r\nTo: VICTORIA\r\nNext train"));

    gateway.Queue(held);
    post(3, "+6591110003", "RAIL bank,victoria");
    ASSERT_TRUE(WaitUntil([&] { return gateway.RequestCount() == 2; }));
    // The stop comes while the second request is held. The log names SMS 3, and its mark and the
    // job count stay as they were.
    ars->Stop();
    EXPECT_TRUE(LogHas("Received SMS 3: the program stopped while its rules waited on the web"));
    EXPECT_EQ(marks(), 1u);
    EXPECT_EQ(TakeJobs().size(), 2u);

    // A fresh, unheld page answers the request made when the next start runs SMS 3's rules again.
    // One more request and one more job show it was answered once.
    gateway.Queue(Page(Fixture("three_options.html")));
    StartManager(maker);
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() == 3 && marks() == 0; }));
    EXPECT_EQ(TakeJobs()[2].body.Numbers, QStringList{"+6591110003"});
    EXPECT_EQ(gateway.RequestCount(), 3);
}

} // namespace
