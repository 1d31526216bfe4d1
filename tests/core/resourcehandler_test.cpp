// The resource handler's settings decide how the program starts (hidden or not), when modems may
// send and which functions ask for a password: defaults with no file, odd values in the file and
// every setter's write must hold exactly. Its locks are shared by every engine.
#include "core/resourcehandler.h"
#include "platform/inifile.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>
#include <thread>

using vexa::platform::IniFile;

namespace {

// Each test gets its own temporary data folder, and the tests show the handler reads and writes
// General.ini there; TearDown releases the singleton so values loaded or set in one test never
// reach the next.
class ResourceHandlerTest : public ::testing::Test
{
protected:
    // After Release, the next GetInstance builds a new handler, as
    // OneInstanceAcrossThreadsAndAFreshOneAfterRelease checks, so no test depends on the order
    // tests run in.
    void TearDown() override { CResourceHandler::Release(); }
    CResourceHandler &Handler() { return *CResourceHandler::GetInstance(); }
    // Reads one key straight from the file, bypassing the handler, so a test sees what was really
    // written to disk; an absent key gives an empty optional.
    std::optional<QString> Ini(const char *section, const char *key) const
    {
        return IniFile::Read(m_folder.File("General.ini"), section, key);
    }
    vexa::test::TempDataFolder m_folder;
};

} // namespace

// With no General.ini, LoadSettings must give fixed defaults: start mode 1, incoming alerts shown,
// and a forbidden period of 22:00 to 06:00 that stays inactive because DoNotSend is 0; every other
// number is 0 and every text empty.
TEST_F(ResourceHandlerTest, DefaultsWithoutGeneralIni)
{
    CResourceHandler &h = Handler();
    h.LoadSettings();
    EXPECT_EQ(h.GetStartMode(), 1);
    EXPECT_EQ(h.GetShowIncomingAlert(), 1);
    EXPECT_EQ(h.GetForbiddenFromHour(), 22);
    EXPECT_EQ(h.GetForbiddenFromMin(), 0);
    EXPECT_EQ(h.GetForbiddenToHour(), 6);
    EXPECT_EQ(h.GetForbiddenToMin(), 0);
    EXPECT_EQ(h.GetDoNotSend(), 0);
    for (int value : {h.GetSound(),
                      h.GetPointsPerReferral(),
                      h.GetCommonAddrBk(),
                      h.GetHasHTTPSMS(),
                      h.GetHTTPSMSPort(),
                      h.GetHTTPSMSDefaultDevice(),
                      h.GetIgnoreDNCScheduler(),
                      h.GetIgnoreDNCEventManager(),
                      h.GetIgnoreDNCApptBk(),
                      h.GetIgnoreDNCARS(),
                      h.GetAccessControlStartup(),
                      h.GetAccessControlExpAddrBk(),
                      h.GetAccessControlDelTrans(),
                      h.GetAccessControlDelAcct(),
                      h.GetAccessControlQueryAcct(),
                      h.GetLetterHeadCpyNameSize(),
                      h.GetTaxStatus(),
                      h.GetNumOfTax(),
                      h.GetTaxPercent1(),
                      h.GetTaxPercent2(),
                      h.GetNewSMSIconFlag()})
        EXPECT_EQ(value, 0);
    for (const QString &text : {h.GetTitle(), h.GetHTTPSMSUsername(), h.GetHTTPSMSPassword(),
                                h.GetHTTPSMSSender(), h.GetHTTPSMSServer(), h.GetHTTPSMSObject(),
                                h.GetLetterHeadCompanyName(), h.GetLetterHeadAddrName(),
                                h.GetLetterHeadCpyColor(), h.GetAccountTaxName1(), h.GetTaxName2()})
        EXPECT_TRUE(text.isEmpty());
    // The defaults come from the handler itself, so loading must leave the folder without a
    // General.ini.
    EXPECT_FALSE(QFile::exists(m_folder.File("General.ini"))) << "reading must not create it";
}

TEST_F(ResourceHandlerTest, ReadsValuesAsStored)
{
    // The file spreads keys over five sections and leaves many out, so keys that are present are
    // taken as written while absent ones, such as ToHour, keep their defaults.
    m_folder.WriteFile("General.ini", "[General]\nStartMode=256\nTitle=Front Desk\nSound=1\n"
                                      "[HTTPSMS]\nHasHTTPSMS=2\nServer=gw.example\nPort=8080\n"
                                      "[Forbidden Period]\nDoNotSend=1\nFromHour=23\n"
                                      "[AccessControl]\nStartup=1\n"
                                      "[AccountTax]\nTaxName1=GST\nTaxPercent1=7\n");
    CResourceHandler &h = Handler();
    h.LoadSettings();
    // 256 is 0x100, whose low byte is 0.
    EXPECT_EQ(h.GetStartMode(), 0) << "only the low 8 bits count";
    EXPECT_EQ(h.GetHasHTTPSMS(), 0) << "only the value 1 switches the gateway on";
    EXPECT_EQ(h.GetTitle(), "Front Desk");
    EXPECT_EQ(h.GetSound(), 1);
    EXPECT_EQ(h.GetHTTPSMSServer(), "gw.example");
    EXPECT_EQ(h.GetHTTPSMSPort(), 8080);
    EXPECT_EQ(h.GetDoNotSend(), 1);
    EXPECT_EQ(h.GetForbiddenFromHour(), 23);
    // ToHour is absent from the file, so the default 6 holds even though FromHour in the same
    // section was read.
    EXPECT_EQ(h.GetForbiddenToHour(), 6);
    EXPECT_EQ(h.GetAccessControlStartup(), 1);
    EXPECT_EQ(h.GetAccountTaxName1(), "GST");
    EXPECT_EQ(h.GetTaxPercent1(), 7);

    // A second LoadSettings on the same instance rereads the file, so a new value takes effect
    // without releasing the handler.
    m_folder.WriteFile("General.ini", "[HTTPSMS]\nHasHTTPSMS=1\n");
    h.LoadSettings();
    EXPECT_EQ(h.GetHasHTTPSMS(), 1);
}

// Start-up reads some forty settings: General.ini is parsed once for all of them, so a huge line
// (a 30 MB value once made start-up take half a minute) costs one read, not forty.
TEST_F(ResourceHandlerTest, LoadSettingsParsesGeneralIniOnce)
{
    // 1 << 20 is 1,048,576 bytes of 'j', one value large enough that reading it again for each
    // setting would be noticeable; Title comes before it in the same section and must still be
    // found.
    m_folder.WriteFile("General.ini",
                       "[General]\nTitle=Front Desk\nJunk=" + QByteArray(1 << 20, 'j') + "\n");
    // ParseCount keeps growing across the process, so the test compares the count before and after
    // rather than trusting its absolute value.
    const long before = IniFile::ParseCount();
    Handler().LoadSettings();
    EXPECT_EQ(IniFile::ParseCount() - before, 1);
    EXPECT_EQ(Handler().GetTitle(), "Front Desk");
}

// Each setter must write its key to General.ini at once, with no separate save, and hold the same
// value its getter then returns.
TEST_F(ResourceHandlerTest, EverySetterWritesItsKeyAtOnce)
{
    CResourceHandler &h = Handler();
    // Each case ties a setter call to the section and key it must write, the exact text expected
    // there, and a getter returning QVariant, so integer and text settings share one table.
    struct Case
    {
        std::function<void()> set;
        const char *section;
        const char *key;
        const char *written;
        std::function<QVariant()> held;
        QVariant expectedHeld;
    };
    // Worked values: SetStartMode(257) must store 257 & 0xFF = 1 and SetDoNotSend(258) must store
    // 2, so these setters keep the low byte just as loading does; TaxPercent2 of -3 checks that a
    // negative number survives as text.
    const std::vector<Case> cases{
        {[&] { h.SetStartMode(257); }, "General", "StartMode", "1",
         [&] { return h.GetStartMode(); }, 1},
        {[&] { h.SetSound(1); }, "General", "Sound", "1", [&] { return h.GetSound(); }, 1},
        {[&] { h.SetTitle("Shop"); }, "General", "Title", "Shop", [&] { return h.GetTitle(); },
         "Shop"},
        {[&] { h.SetPointsPerReferral(5); }, "General", "PointsPerReferral", "5",
         [&] { return h.GetPointsPerReferral(); }, 5},
        {[&] { h.SetDoNotSend(258); }, "Forbidden Period", "DoNotSend", "2",
         [&] { return h.GetDoNotSend(); }, 2},
        {[&] { h.SetForbiddenFromHour(21); }, "Forbidden Period", "FromHour", "21",
         [&] { return h.GetForbiddenFromHour(); }, 21},
        {[&] { h.SetForbiddenFromMin(15); }, "Forbidden Period", "FromMin", "15",
         [&] { return h.GetForbiddenFromMin(); }, 15},
        {[&] { h.SetForbiddenToHour(7); }, "Forbidden Period", "ToHour", "7",
         [&] { return h.GetForbiddenToHour(); }, 7},
        {[&] { h.SetForbiddenToMin(45); }, "Forbidden Period", "ToMin", "45",
         [&] { return h.GetForbiddenToMin(); }, 45},
        {[&] { h.SetIgnoreDNCScheduler(1); }, "IgnoreDNC", "Scheduler", "1",
         [&] { return h.GetIgnoreDNCScheduler(); }, 1},
        {[&] { h.SetIgnoreDNCEventManager(1); }, "IgnoreDNC", "EventManager", "1",
         [&] { return h.GetIgnoreDNCEventManager(); }, 1},
        {[&] { h.SetIgnoreDNCApptBk(1); }, "IgnoreDNC", "ApptBk", "1",
         [&] { return h.GetIgnoreDNCApptBk(); }, 1},
        {[&] { h.SetIgnoreDNCARS(1); }, "IgnoreDNC", "ARS", "1",
         [&] { return h.GetIgnoreDNCARS(); }, 1},
        {[&] { h.SetAccessControlStartup(1); }, "AccessControl", "Startup", "1",
         [&] { return h.GetAccessControlStartup(); }, 1},
        {[&] { h.SetAccessControlExpAddrBk(1); }, "AccessControl", "ExpAddrBk", "1",
         [&] { return h.GetAccessControlExpAddrBk(); }, 1},
        {[&] { h.SetAccessControlDelTrans(1); }, "AccessControl", "DelTrans", "1",
         [&] { return h.GetAccessControlDelTrans(); }, 1},
        {[&] { h.SetAccessControlDelAcct(1); }, "AccessControl", "DelAcct", "1",
         [&] { return h.GetAccessControlDelAcct(); }, 1},
        {[&] { h.SetAccessControlQueryAcct(1); }, "AccessControl", "QueryAcct", "1",
         [&] { return h.GetAccessControlQueryAcct(); }, 1},
        {[&] { h.SetHTTPSMSSender("Shop"); }, "HTTPSMS", "Sender", "Shop",
         [&] { return h.GetHTTPSMSSender(); }, "Shop"},
        {[&] { h.SetHTTPSMSDefaultDevice(3); }, "HTTPSMS", "DefaultDevice", "3",
         [&] { return h.GetHTTPSMSDefaultDevice(); }, 3},
        {[&] { h.SetLetterHeadCompanyName("Acme"); }, "LetterHead", "CompanyName", "Acme",
         [&] { return h.GetLetterHeadCompanyName(); }, "Acme"},
        {[&] { h.SetLetterHeadAddrName("1 Road"); }, "LetterHead", "AddrName", "1 Road",
         [&] { return h.GetLetterHeadAddrName(); }, "1 Road"},
        {[&] { h.SetTaxStatus(2); }, "Accounts", "TaxStatus", "2", [&] { return h.GetTaxStatus(); },
         2},
        {[&] { h.SetNumOfTax(2); }, "Accounts", "NumOfTax", "2", [&] { return h.GetNumOfTax(); },
         2},
        {[&] { h.SetAccountTaxName1("GST"); }, "AccountTax", "TaxName1", "GST",
         [&] { return h.GetAccountTaxName1(); }, "GST"},
        {[&] { h.SetTaxPercent1(7); }, "AccountTax", "TaxPercent1", "7",
         [&] { return h.GetTaxPercent1(); }, 7},
        {[&] { h.SetTaxName2("PST"); }, "AccountTax", "TaxName2", "PST",
         [&] { return h.GetTaxName2(); }, "PST"},
        {[&] { h.SetTaxPercent2(-3); }, "AccountTax", "TaxPercent2", "-3",
         [&] { return h.GetTaxPercent2(); }, -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        c.set();
        // value_or turns an absent key into "<missing>", which matches no expected text, so a key
        // written to the wrong section fails with a readable message.
        EXPECT_EQ(Ini(c.section, c.key).value_or("<missing>"), c.written);
        EXPECT_EQ(c.held(), c.expectedHeld);
    }
    // Besides the parsed value, the raw file must hold the line as Title=Shop, key and value
    // joined with no spaces around the equals sign.
    EXPECT_TRUE(m_folder.ReadFile("General.ini").contains("Title=Shop"));
    // What the setters wrote is what the next start reads.
    h.LoadSettings();
    // After the reload, the masked StartMode 1, the last ToMin of 45 and TaxName2 "PST" show that
    // written values read back unchanged.
    EXPECT_EQ(h.GetStartMode(), 1);
    EXPECT_EQ(h.GetForbiddenToMin(), 45);
    EXPECT_EQ(h.GetTaxName2(), "PST");
}

// The cases show that IsSendingHeld compares minutes of the day, not the hour alone: a period
// whose end comes before its start wraps past midnight, and both end points count as inside.
TEST_F(ResourceHandlerTest, ForbiddenPeriodComparesHourAndMinuteTogether)
{
    struct Case
    {
        int fromHour, fromMin, toHour, toMin;
        QTime at;
        bool held;
    };
    // Worked case: 22:30 to 22:10 is 1350 to 1330 minutes, so the end is earlier and sending is
    // held from 22:30 through midnight to 22:10; 22:20 (1340) falls in the gap and is not held,
    // while 23:00 and 12:00 are.
    const std::vector<Case> cases{
        {22, 0, 6, 0, QTime(23, 0), true}, // over midnight
        {22, 0, 6, 0, QTime(3, 0), true},
        {22, 0, 6, 0, QTime(12, 0), false},
        {22, 0, 6, 0, QTime(22, 0), true}, // both ends belong to the period
        {22, 0, 6, 0, QTime(6, 0), true},
        {22, 0, 6, 0, QTime(6, 1), false},
        {12, 0, 14, 0, QTime(13, 0), true}, // within one day
        {12, 0, 14, 0, QTime(14, 1), false},
        {12, 0, 14, 0, QTime(11, 59), false},
        // Same hour at both ends, the end minute earlier: nearly the whole day, over midnight.
        {22, 30, 22, 10, QTime(23, 0), true},
        {22, 30, 22, 10, QTime(12, 0), true},
        {22, 30, 22, 10, QTime(22, 20), false},
        {22, 10, 22, 30, QTime(22, 20), true},
        {22, 10, 22, 30, QTime(23, 0), false},
    };
    CResourceHandler &h = Handler();
    // DoNotSend must be 1 for any period to hold sending; all cases share one handler, so each
    // sets all four bounds and nothing carries over from the last.
    h.SetDoNotSend(1);
    for (const Case &c : cases) {
        h.SetForbiddenFromHour(c.fromHour);
        h.SetForbiddenFromMin(c.fromMin);
        h.SetForbiddenToHour(c.toHour);
        h.SetForbiddenToMin(c.toMin);
        EXPECT_EQ(h.IsSendingHeld(c.at), c.held)
            << c.fromHour << ":" << c.fromMin << "-" << c.toHour << ":" << c.toMin << " at "
            << c.at.toString().toStdString();
    }
    // The last case, 22:10 to 22:30, is still set and held 22:20 a moment ago, so turning the flag
    // off shows the flag alone decides.
    h.SetDoNotSend(0);
    EXPECT_FALSE(h.IsSendingHeld(QTime(22, 20))) << "DoNotSend 0 never holds sending";
}

// RemoveNewSMSTrayIcon reaches the host only while the flag is set, and it clears the flag once
// the icon is removed.
TEST_F(ResourceHandlerTest, NewSMSIconRemoval)
{
    // The host counts DeleteNewSMSIcon calls so the test can tell whether a removal reached it.
    struct Host : INewSMSIconHost
    {
        void DeleteNewSMSIcon() override { ++deleted; }
        int deleted = 0;
    } host;
    CResourceHandler &h = Handler();
    h.SetNewSMSIconHost(&host);
    h.RemoveNewSMSTrayIcon();
    EXPECT_EQ(host.deleted, 0) << "flag 0: nothing to remove";
    h.SetNewSMSIconFlag(1);
    h.RemoveNewSMSTrayIcon();
    EXPECT_EQ(host.deleted, 1);
    EXPECT_EQ(h.GetNewSMSIconFlag(), 0);
    // The host lives on this test's stack, so the handler's pointer to it is cleared before the
    // host goes out of scope.
    h.SetNewSMSIconHost(nullptr);
}

// Eight threads ask for the instance at the same time, and all must get one pointer, so creating
// the singleton cannot race into two objects.
TEST_F(ResourceHandlerTest, OneInstanceAcrossThreadsAndAFreshOneAfterRelease)
{
    std::vector<CResourceHandler *> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CResourceHandler::GetInstance(); });
    for (auto &t : threads)
        t.join();
    for (CResourceHandler *instance : seen)
        EXPECT_EQ(instance, seen.front());

    seen.front()->SetTitle("Shop");
    CResourceHandler::Release();
    // Release must tolerate being called twice, and the next GetInstance must give a handler that
    // no longer holds the old title.
    CResourceHandler::Release(); // a second release is harmless
    EXPECT_TRUE(CResourceHandler::GetInstance()->GetTitle().isEmpty()) << "a new, empty handler";
}

// LockDatabase must behave as a recursive lock: the owning thread can take it again, but another
// thread's try_lock fails until every hold is given back.
TEST_F(ResourceHandlerTest, DatabaseLockIsRecursiveAndExcludesOtherThreads)
{
    CResourceHandler &h = Handler();
    auto outer = h.LockDatabase();
    {
        auto inner = h.LockDatabase(); // the same thread may take it again
        bool otherGotIt = true;
        // try_lock runs on a separate thread because on the owning thread a recursive lock would
        // succeed and prove nothing.
        std::thread([&] { otherGotIt = h.GetDatabaseLock().try_lock(); }).join();
        EXPECT_FALSE(otherGotIt);
    }
    // The inner hold ended with its block, so unlocking the outer one returns the count to zero.
    outer.unlock();
    bool otherGotIt = false;
    std::thread([&] {
        otherGotIt = h.GetDatabaseLock().try_lock();
        // The other thread gives back what it took so the mutex is not left held by a thread that
        // has ended.
        if (otherGotIt)
            h.GetDatabaseLock().unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST_F(ResourceHandlerTest, TextSettingsReadWhileTheSettingsPageWritesThem)
{
    // Engine threads read the HTTP sender ID and the letterhead while the settings pages store
    // new texts on the user-interface thread: a read must give a whole old or new text, never
    // a string freed under it.
    CResourceHandler &h = Handler();
    // Every text written is exactly 40 characters, so any other length seen by the reader means it
    // got a torn or freed string.
    h.SetHTTPSMSSender(QString(40, QLatin1Char('s')));
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    // The reader loops until the writer finishes; the atomics keep the flag and the count visible
    // between the threads without another lock.
    std::thread reader([&] {
        while (writing.load()) {
            const QString sender = h.GetHTTPSMSSender();
            if (sender.size() != 40)
                ++torn;
        }
    });
    // 2000 writes, each a number padded with zeros to 40 characters; 7, for example, becomes 39
    // zeros followed by 7.
    for (int i = 0; i < 2000; ++i)
        h.SetHTTPSMSSender(QString::number(i).rightJustified(40, QLatin1Char('0')));
    writing = false;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
