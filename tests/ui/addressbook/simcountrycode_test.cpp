// A number typed without "+" gets the address book's country code. A shop outside the country of
// the shipped "+65" must not send abroad on its first day: the first start with a SIM takes the
// SIM's home country, once, and never overrides a code somebody chose; numbers then written the
// way that country writes them reach it.
#include "addressbook/areacodechoice.h"
#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/countrycodes.h"
#include "app/vexaapp.h"
#include "core/resourcehandler.h"
#include "scheduling/scheduler.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/messaging/simulatedmodems.h"
#include "ui/support/faketray.h"
#include "ui/support/modaldriver.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(SimCountryCode, CallingCodeFromTheImsisMobileCountryCode)
{
    using vexa::addressbook::CallingCodeOfImsi;
    const struct
    {
        const char *imsi;
        const char *code;
    } cases[] = {
        {"240071234567890", "+46"},
        {"525011234567890", "+65"},
        {"502121234567890", "+60"},
        {"310150123456789", "+1"},
        {"234151234567890", "+44"},
        {"655011234567890", "+27"},
        {" 404451234567890 ", "+91"}, // blanks around the modem's answer
        {"999011234567890", ""},      // no such country
        {"24007", ""},                // too short to be an IMSI
        {"ERROR", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallingCodeOfImsi(c.imsi), c.code) << c.imsi;
}

// The simulator as the detection finds it, with or without a SIM.
class OneModem : public IModemDetector
{
public:
    explicit OneModem(QString imsi) : m_imsi(std::move(imsi)) {}
    bool Detect(const QString &, std::vector<CGSMTerminalInfo> &found) override
    {
        CGSMTerminalInfo modem;
        modem.ComPort = 1;
        modem.IMSI = m_imsi;
        modem.Model = QStringLiteral("WAVECOM MODEM");
        found.push_back(modem);
        return true;
    }

private:
    QString m_imsi;
};

// The program as the user starts it, on one simulated modem, with its debug log on. Files the
// test writes into the folder before Start are there at the start.
struct ProgramOnOneModem
{
    ProgramOnOneModem()
    {
        folder.WriteFile("General.ini", "[General]\nStartMode=0\n[Debug]\nDebugOn=1\n");
        folder.WriteFile("EIM.ini", modems.EIMIni());
    }
    ~ProgramOnOneModem()
    {
        if (app)
            app->ExitInstance();
    }
    bool Start(std::function<std::shared_ptr<IModemDetector>()> detector)
    {
        app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", folder.Path()});
        app->SetManagerSteps(StandardManagerSteps(std::move(detector)));
        app->SetStartupUi({});
        app->SetTray(&tray);
        return app->InitInstance();
    }

    vexa::test::TempDataFolder folder;
    vexa::test::SimulatedModems modems{1};
    vexa::test::FakeTray tray{false};
    vexa::test::ModalDriver driver;
    std::unique_ptr<CVexaApp> app;
};

TEST(SimCountryCode, TheFirstStartWithASimTakesItsCountryOnlyWhileNobodyChose)
{
    const struct
    {
        const char *what;
        QString imsi;
        QByteArray addressBook; // AddressBook.ini [General] lines before the start; none: shipped
        QString code;
        bool marked;
    } cases[] = {
        {"first start, Swedish SIM", vexa::test::SimulatedModems::Imsi(1), {}, "+46", true},
        {"a modem without a SIM", "", {}, "+65", false},
        {"+65 chosen on the settings page", vexa::test::SimulatedModems::Imsi(1),
         "DefaultAreaCode=+65\nDefaultAreaCodeChosen=1\n", "+65", true},
        {"another code written by hand", vexa::test::SimulatedModems::Imsi(1),
         "DefaultAreaCode=+60\n", "+60", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramOnOneModem program;
        vexa::test::TempDataFolder &folder = program.folder;
        if (!c.addressBook.isEmpty())
            folder.WriteFile("AddressBook.ini", "[General]\n" + c.addressBook);
        const QString imsi = c.imsi;
        ASSERT_TRUE(program.Start([imsi] { return std::make_shared<OneModem>(imsi); }));
        CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
        ASSERT_TRUE(book);
        EXPECT_EQ(book->GetDefaultAreaCode(), c.code);
        EXPECT_EQ(vexa::addressbook::IsDefaultAreaCodeChosen(), c.marked);
        const QByteArray ini = folder.ReadFile("AddressBook.ini");
        EXPECT_TRUE(ini.contains(QByteArray("DefaultAreaCode=").append(c.code.toLatin1()))) << ini.toStdString();
        EXPECT_EQ(ini.contains("DefaultAreaCodeChosen=1"), c.marked);
        EXPECT_EQ(
            folder.DebugLog().contains("Default country code set to +46 from the SIM of COM1"),
            c.code == "+46")
            << "the change is logged";
    }
}

// With the Swedish SIM's code taken, a mobile typed as Swedes write it ("0701234567") must reach
// Sweden: a schedule to that contact goes on the air to +46701234567, not +460701234567.
TEST(SimCountryCode, ANationalNumberOnTheSimsCountryIsScheduledToItsInternationalForm)
{
    ProgramOnOneModem program;
    ASSERT_TRUE(program.Start([&] { return program.modems.Detector(); }));
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CBaseAddrBkManager *book = handler->GetAddressBookManager();
    ASSERT_TRUE(book && handler->GetScheduler());
    ASSERT_EQ(book->GetDefaultAreaCode(), "+46");

    CUser contact;
    contact.ContactInfoStr[0] = "Ann";
    contact.ContactInfoStr[1] = "0701234567";
    QString error;
    ASSERT_TRUE(book->ValidateContact(contact, error)) << error.toStdString();
    ASSERT_EQ(book->AddContact(contact), 0);
    EXPECT_EQ(contact.ContactInfoStr[1], "+46701234567");
    ASSERT_EQ(book->SetSubscriptionByMobile(contact.ContactInfoStr[1], true), 0);
    CScheduledEvent schedule;
    schedule.EventName = "Opening hours";
    schedule.Message = "We open at nine";
    schedule.HasSpecificDate = 1;
    // Far enough ahead that a busy machine stores it before it is due (a time gone by is passed
    // over).
    schedule.SpecificDateTime = QDateTime::currentDateTime().addSecs(10);
    schedule.Recipients = {CRecipient(CRecipient::Contact, contact.UserID)};
    ASSERT_EQ(handler->GetScheduler()->AddEvent(schedule), 0);

    const auto sentTo = [&] {
        QStringList numbers;
        for (const auto &sms : program.modems[0].SentMessages())
            numbers << sms.number;
        return numbers;
    };
    EXPECT_TRUE(
        vexa::test::WaitUntil([&] { return !sentTo().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(sentTo(), QStringList{"+46701234567"});
}

} // namespace
