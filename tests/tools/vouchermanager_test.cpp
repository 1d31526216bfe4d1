// Vouchers are money-like: a campaign must never issue more than its quantity, outside its days or
// beyond a number's limit, two customers must never get one serial number, a refused or unknown
// claim must leave no trace, and the voucher SMS must carry the serial number the table records.
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "recordingsenders.h"
#include "support/backend.h"
#include "tools/toolsmanager.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::Database;

namespace {

using SentVoucher = vexa::test::SentJob;

// A started tools manager, a fixed clock at noon on 12 December 2026 and an external interface
// manager whose interfaces record what they get (started only when a test says so).
class VoucherFixture : public ::testing::Test
{
protected:
    // The notifier goes in before SetUp starts the tools manager, so notices raised during Init
    // are recorded too.
    VoucherFixture() { vexa::platform::Notifier::Install(&m_notices); }
    void SetUp() override { ASSERT_EQ(m_tools.Init(), 0); }
    // Stop comes first, while the recording interfaces still exist; the senders then go before the
    // resource handler is released.
    ~VoucherFixture() override
    {
        m_tools.Stop();
        m_senders.reset();
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }

    CVoucherManager &Vouchers() { return m_tools.GetVoucherManager(); }
    // Until this runs no voucher SMS can be submitted, a case the refused-claim test uses.
    void StartInterfaces() { m_senders->Start(); }

    // A campaign valid from 10 to 14 December 2026; the ID the database gave it.
    qint32 AddCampaign(qint32 quantity, qint32 perMobile,
                       const QString &content = "Your voucher {Serial}")
    {
        CVoucher voucher;
        voucher.VoucherName = "Xmas";
        voucher.Quantity = quantity;
        voucher.MaxVoucherPerMobile = perMobile;
        // The validity times are 15:00 and 08:00, yet the window test shows claims counted by
        // whole days, from the first day's start to the last day's end.
        voucher.ValidFrom = QDateTime(QDate(2026, 12, 10), QTime(15, 0));
        voucher.ValidTill = QDateTime(QDate(2026, 12, 14), QTime(8, 0));
        voucher.Content = content;
        voucher.SerialPrefix = "EV";
        EXPECT_EQ(Vouchers().AddVoucher(voucher), 0);
        // AddVoucher gives no ID back, so the new campaign is taken to be the last one
        // GetAllVouchers lists; 0 stands for an empty list.
        std::vector<CVoucher> all;
        EXPECT_EQ(Vouchers().GetAllVouchers(all), 0);
        return all.empty() ? 0 : all.back().VoucherID;
    }

    CVoucher Stored(qint32 id)
    {
        CVoucher voucher;
        EXPECT_EQ(Vouchers().GetVoucher(id, voucher), 0);
        return voucher;
    }

    QStringList IssuedSerials(qint32 id)
    {
        std::vector<CVoucherItem> items;
        EXPECT_EQ(Vouchers().GetVoucherItems(id, items), 0);
        QStringList serials;
        for (const CVoucherItem &item : items)
            serials << item.SerialNum + " " + item.MobileNum;
        return serials;
    }

    // The loops expect each call to return only the jobs recorded since the previous call, as
    // their per-case sizes of 0 or 1 show.
    std::vector<SentVoucher> Sent() { return m_senders->Sent(); }

    vexa::test::TempDataFolder m_folder;
    // Declared before m_installedClock so the clock outlives the scope that makes the code read
    // it.
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 12, 12), QTime(12, 0))};
    vexa::platform::ScopedClock m_installedClock{&m_clock};
    vexa::platform::RecordingNotifier m_notices;
    // Held by pointer so the destructor can end the senders after Stop but before the resource
    // handler is released.
    std::unique_ptr<vexa::test::RecordingSenders> m_senders
        = std::make_unique<vexa::test::RecordingSenders>();
    CToolsManager m_tools;
};

using VoucherTest = vexa::test::OnEachBackend<VoucherFixture>;
// Runs every TEST_P below once on each database backend.
VEXA_INSTANTIATE_ON_BACKENDS(VoucherTest);

} // namespace

TEST_P(VoucherTest, QuantityLimitsTheClaimsAndEachGetsTheNextSerial)
{
    StartInterfaces();
    // The handler's IgnoreDNC setting must reach each job's header, as checked below.
    CResourceHandler::GetInstance()->SetIgnoreDNCARS(1);
    const qint32 id = AddCampaign(3, 10, "{Serial} from {ValidFrom} till {ValidTill}, {Serial}");
    // Every claim returns 0, the refused fourth too, so only the table and the sent jobs tell a
    // refusal apart.
    for (int claim = 0; claim < 4; ++claim)
        EXPECT_EQ(Vouchers().ClaimVoucher(id, "+6591234567", "Shop"), 0);

    EXPECT_EQ(IssuedSerials(id), QStringList({"EV000001 +6591234567", "EV000002 +6591234567",
                                              "EV000003 +6591234567"}));
    // CurNum holds the next serial: it starts at 1 and each issued voucher raises it, so three
    // issues leave 4 although four claims came.
    EXPECT_EQ(Stored(id).CurNum, 4);

    const std::vector<SentVoucher> sent = Sent();
    ASSERT_EQ(sent.size(), 3u) << "the fourth claim is refused without a reply";
    const QLocale locale;
    // The date tags are filled in with the system locale's short date format, and every {Serial}
    // in the content is replaced, not only the first.
    const QString from = locale.toString(QDate(2026, 12, 10), QLocale::ShortFormat);
    const QString till = locale.toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    EXPECT_EQ(sent[2].body.Message, QString("EV000003 from %1 till %2, EV000003").arg(from, till));
    EXPECT_EQ(sent[0].interface, "GSMTerminalManager");
    EXPECT_EQ(sent[0].header.JobType, SMSJobType);
    EXPECT_EQ(sent[0].header.Origin, AutoResponseOrigin);
    EXPECT_EQ(sent[0].header.IgnoreDNC, 1);
    EXPECT_EQ(sent[0].header.SenderID, "Shop");
    EXPECT_EQ(sent[0].header.SubmitTime, m_clock.Now());
    EXPECT_EQ(sent[0].body.Numbers, QStringList{"+6591234567"});
    EXPECT_EQ(sent[0].body.Priority, HighPriority);
}

// One customer writing once with the country code and once without is one caller: the limit
// compares numbers by the address book's last-digits rule.
TEST_P(VoucherTest, EachCallerClaimsUpToItsLimitWithOrWithoutTheCountryCode)
{
    StartInterfaces();
    const qint32 once = AddCampaign(100, 1);
    // One campaign allowing one voucher per mobile is claimed in this order, so a case is granted
    // only when no earlier granted number counts as the same caller.
    const struct
    {
        const char *number;
        bool granted;
    } cases[] = {
        {"+6591234567", true}, {"91234567", false}, // the local form of the same mobile
        {"6591234567", false},                      // without the plus sign
        {"+6581234567", true},                      // another mobile
        {"5551234", true},                          // seven digits or fewer compare whole
        {"05551234", true},
    };
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Vouchers().ClaimVoucher(once, c.number, ""), 0);
        // Serials count the granted claims, zero-padded to six digits: the third grant expects
        // EV000003.
        if (c.granted)
            expected << QStringLiteral("EV%1 %2")
                            .arg(expected.size() + 1, 6, 10, QLatin1Char('0'))
                            .arg(c.number);
        EXPECT_EQ(IssuedSerials(once), expected);
    }

    // A limit of 0 per mobile refuses every claim: nothing is issued, CurNum stays 1 and the sent
    // jobs remain the four granted above.
    const qint32 none = AddCampaign(100, 0);
    EXPECT_EQ(Vouchers().ClaimVoucher(none, "555", ""), 0);
    EXPECT_TRUE(IssuedSerials(none).isEmpty());
    EXPECT_EQ(Stored(none).CurNum, 1);
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_P(VoucherTest, ClaimsCountFromTheFirstToTheEndOfTheLastDay)
{
    StartInterfaces();
    const qint32 id = AddCampaign(100, 100);
    const struct
    {
        QDateTime at;
        bool granted;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 9), QTime(23, 59, 59)), false},
        {QDateTime(QDate(2026, 12, 10), QTime(0, 0)), true},
        {QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)), true},
        {QDateTime(QDate(2026, 12, 15), QTime(0, 0)), false},
    };
    for (const auto &c : cases) {
        m_clock.Set(c.at);
        // Each case compares CurNum before and after, so a refused claim must leave the counter
        // unchanged.
        const qint32 before = Stored(id).CurNum;
        EXPECT_EQ(Vouchers().ClaimVoucher(id, "555", ""), 0);
        EXPECT_EQ(Stored(id).CurNum, before + (c.granted ? 1 : 0)) << c.at.toString().toStdString();
        EXPECT_EQ(Sent().size(), c.granted ? 1u : 0u) << c.at.toString().toStdString();
    }
    std::vector<CVoucherItem> items;
    ASSERT_EQ(Vouchers().GetVoucherItems(id, items), 0);
    ASSERT_EQ(items.size(), 2u);
    // items[1] is the second grant, made in the last millisecond of the last day.
    EXPECT_EQ(items[1].DateTime, cases[2].at) << "the claim's own time is recorded";
}

// Eight threads claim a five-voucher campaign at once with distinct numbers, so only the quantity
// can refuse; the serials are sorted because the threads finish in any order.
TEST_P(VoucherTest, SimultaneousClaimsNeverShareASerialNorPassTheQuantity)
{
    StartInterfaces();
    const qint32 id = AddCampaign(5, 1);
    std::vector<std::thread> claimers;
    for (int i = 0; i < 8; ++i)
        claimers.emplace_back([this, id, i] {
            EXPECT_EQ(Vouchers().ClaimVoucher(id, QString("55500%1").arg(i), ""), 0);
        });
    for (std::thread &claimer : claimers)
        claimer.join();
    std::vector<CVoucherItem> items;
    ASSERT_EQ(Vouchers().GetVoucherItems(id, items), 0);
    QStringList serials;
    for (const CVoucherItem &item : items)
        serials << item.SerialNum;
    serials.sort();
    EXPECT_EQ(serials, QStringList({"EV000001", "EV000002", "EV000003", "EV000004", "EV000005"}));
    // Five issues leave CurNum at 6: the counter rises once per voucher even when claims overlap.
    EXPECT_EQ(Stored(id).CurNum, 6);
    EXPECT_EQ(Sent().size(), 5u);
}

// id + 1 belongs to no campaign, the test having added just one; the claim still returns 0 but
// sends nothing and leaves the real campaign's counter at 1.
TEST_P(VoucherTest, UnknownVoucherLeavesNoTrace)
{
    StartInterfaces();
    const qint32 id = AddCampaign(5, 5);
    EXPECT_EQ(Vouchers().ClaimVoucher(id + 1, "555", ""), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(IssuedSerials(id + 1).isEmpty());
    EXPECT_EQ(Stored(id).CurNum, 1);
}

// A voucher whose SMS cannot leave must not use up a serial number nor count against the number:
// the customer never got it and may claim again.
TEST_P(VoucherTest, AClaimWhoseSMSCannotBeSubmittedIsRefusedAndRecordsNothing)
{
    // The debug log is on so the three refusals' ATTENTION lines can be counted.
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    const qint32 id = AddCampaign(5, 1);
    EXPECT_EQ(Vouchers().ClaimVoucher(id, "555", ""), 0) << "the interface manager not started";
    StartInterfaces();
    // The recording GSM interface now refuses the job; the code goes back to 0 so the later claims
    // can pass.
    m_senders->Interface("GSMTerminalManager").submitCode = CExtInterface::JobRefused;
    EXPECT_EQ(Vouchers().ClaimVoucher(id, "555", ""), 0) << "the job refused";
    m_senders->Interface("GSMTerminalManager").submitCode = 0;
    EXPECT_EQ(Vouchers().ClaimVoucher(id, "Incoming Call", ""), 0) << "not a phone number";
    EXPECT_TRUE(IssuedSerials(id).isEmpty());
    EXPECT_EQ(Stored(id).CurNum, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_folder.DebugLog().count("ATTENTION: Voucher claim of "), 3);

    // The same number, refused twice before, now gets the first serial, since refused claims
    // neither used a serial nor counted against its limit of one.
    EXPECT_EQ(Vouchers().ClaimVoucher(id, "555", ""), 0);
    EXPECT_EQ(IssuedSerials(id), QStringList{"EV000001 555"}) << "the first serial, once sent";
    EXPECT_EQ(Sent().size(), 1u);
}

// In agent mode DCS 2 goes to VexaAgent and 3 to HTTPSMS; standalone sends DCS 2 through
// GSMTerminalManager and 4 to HTTPSMS.
TEST_P(VoucherTest, MessageTypeAndModeChooseTheInterface)
{
    StartInterfaces();
    const struct
    {
        int mode;
        quint8 dcs;
        const char *interface;
    } cases[] = {
        {CResourceHandler::Agent, 2, "VexaAgent"},
        {CResourceHandler::Agent, 3, "HTTPSMS"},
        {CResourceHandler::Standalone, 2, "GSMTerminalManager"},
        {CResourceHandler::Standalone, 4, "HTTPSMS"},
    };
    for (const auto &c : cases) {
        CResourceHandler::GetInstance()->SetMode(c.mode);
        // A fresh campaign per case, its DCS set through UpdateVoucher since AddCampaign leaves
        // the default.
        CVoucher voucher = Stored(AddCampaign(5, 5, "plain text"));
        voucher.DCS = c.dcs;
        ASSERT_EQ(Vouchers().UpdateVoucher(voucher), 0);
        EXPECT_EQ(Vouchers().ClaimVoucher(voucher.VoucherID, "555", ""), 0);
        const std::vector<SentVoucher> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].interface, c.interface);
        EXPECT_EQ(sent[0].body.DCS, c.dcs);
        EXPECT_EQ(sent[0].body.Message, "plain text") << "text without tags goes unchanged";
    }
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Standalone);
}

TEST_P(VoucherTest, DefinitionsRoundTripAndUpdateKeepsTheSerialCounter)
{
    // A default voucher's counter starts at 1, the serial the first claim gets.
    CVoucher fresh;
    EXPECT_EQ(fresh.CurNum, 1);
    EXPECT_EQ(fresh.ValidFrom, QDateTime(QDate(100, 1, 1), QTime(0, 0)));

    CVoucher written;
    // Quotes, a semicolon and SQL words in the name must come back exactly as written.
    written.VoucherName = "Spring 'sale'; DROP TABLE \"eVoucher\"";
    written.Status = 2;
    written.Quantity = 50;
    written.ValidFrom = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
    written.ValidTill = QDateTime(QDate(2027, 3, 31), QTime(0, 0));
    written.Content = "Code {Serial}";
    written.DCS = 4;
    written.MaxVoucherPerMobile = 2;
    written.SerialPrefix = "SP-";
    written.CurNum = 41;
    ASSERT_EQ(Vouchers().AddVoucher(written), 0);
    // A second, all-default campaign must get its own ID and keep its counter at 1.
    ASSERT_EQ(Vouchers().AddVoucher(CVoucher()), 0);

    // The list starts with one element, so the two campaigns must sit at indices 1 and 2, read in
    // the order they were added.
    std::vector<CVoucher> all{CVoucher()};
    ASSERT_EQ(Vouchers().GetAllVouchers(all), 0);
    ASSERT_EQ(all.size(), 3u) << "appended to what the list held";
    const CVoucher read = all[1];
    EXPECT_GT(read.VoucherID, 0);
    EXPECT_NE(all[2].VoucherID, read.VoucherID);
    EXPECT_EQ(read.VoucherName, written.VoucherName);
    EXPECT_EQ(read.Status, 2);
    EXPECT_EQ(read.Quantity, 50);
    EXPECT_EQ(read.ValidFrom, written.ValidFrom);
    EXPECT_EQ(read.ValidTill, written.ValidTill);
    EXPECT_EQ(read.Content, written.Content);
    EXPECT_EQ(read.DCS, 4);
    EXPECT_EQ(read.MaxVoucherPerMobile, 2);
    EXPECT_EQ(read.SerialPrefix, "SP-");
    EXPECT_EQ(read.CurNum, 41);
    EXPECT_EQ(all[2].CurNum, 1);

    CVoucher changed = read;
    changed.Quantity = 60;
    // The update also offers CurNum 1; the stored counter must stay 41.
    changed.CurNum = 1;
    ASSERT_EQ(Vouchers().UpdateVoucher(changed), 0);
    EXPECT_EQ(Stored(read.VoucherID).Quantity, 60);
    EXPECT_EQ(Stored(read.VoucherID).CurNum, 41) << "claims own the counter";

    CVoucher untouched;
    untouched.VoucherName = "kept";
    // An ID 100 past a real one has no row: GetVoucher returns 0 and leaves the output as it was.
    EXPECT_EQ(Vouchers().GetVoucher(read.VoucherID + 100, untouched), 0);
    EXPECT_EQ(untouched.VoucherName, "kept");
    changed.VoucherID = read.VoucherID + 100;
    EXPECT_EQ(Vouchers().UpdateVoucher(changed), 0) << "no such row is no error";
}

// Each campaign numbers its own serials from 1, so the kept one still shows EV000001 after the
// other is deleted.
TEST_P(VoucherTest, DeletingAVoucherDeletesOnlyItsIssuedVouchers)
{
    StartInterfaces();
    const qint32 gone = AddCampaign(5, 5);
    const qint32 kept = AddCampaign(5, 5);
    EXPECT_EQ(Vouchers().ClaimVoucher(gone, "555", ""), 0);
    EXPECT_EQ(Vouchers().ClaimVoucher(kept, "555", ""), 0);
    ASSERT_EQ(Vouchers().DeleteVoucher(gone), 0);
    EXPECT_TRUE(IssuedSerials(gone).isEmpty());
    EXPECT_EQ(IssuedSerials(kept), QStringList{"EV000001 555"});
    std::vector<CVoucher> all;
    ASSERT_EQ(Vouchers().GetAllVouchers(all), 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].VoucherID, kept);
}

// The number is zero-padded to six digits after the prefix and never shortened; a negative number
// gets its minus sign ahead of six digits, and an empty prefix with 0 gives six zeros.
TEST(VoucherSerialTest, PadsToSixDigitsAndNeverCuts)
{
    EXPECT_EQ(CVoucherManager::SerialNumber("EV", 7), "EV000007");
    EXPECT_EQ(CVoucherManager::SerialNumber("EV", 1234567), "EV1234567");
    EXPECT_EQ(CVoucherManager::SerialNumber("", 0), "000000");
    EXPECT_EQ(CVoucherManager::SerialNumber("X", -7), "X-000007");
}

// A plain TEST_F, so it is not repeated per backend; the campaign is added while the database
// still opens.
TEST_F(VoucherFixture, UnreachableDatabaseGives906AndShowsWhy)
{
    const qint32 id = AddCampaign(5, 5);
    // The main database now points into a folder that does not exist, so opening it must fail.
    m_folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                          + m_folder.File("missing/VexaMain.db").toUtf8() + "\n");
    // This thread's open connections are closed and General.ini reread, so the next call tries the
    // new path instead of a connection already open.
    Database::CloseThreadConnections();
    Database::ReloadConfig();
    EXPECT_EQ(Vouchers().ClaimVoucher(id, "555", ""), 906);
    ASSERT_EQ(m_notices.Texts().size(), 1);
    EXPECT_FALSE(m_notices.Texts()[0].isEmpty()) << "the database's own reason is shown";
    std::vector<CVoucher> all;
    EXPECT_EQ(Vouchers().GetAllVouchers(all), 906);
    EXPECT_EQ(Vouchers().AddVoucher(CVoucher()), 906);
    EXPECT_EQ(Vouchers().DeleteVoucher(id), 906);
    EXPECT_TRUE(Sent().empty());
}
