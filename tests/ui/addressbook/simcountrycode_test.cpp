// A number typed without "+" gets the address book's country code. A shop outside the country of
// the shipped "+65" must not send abroad on its first day: the first start with a SIM takes the
// SIM's home country, once, and never overrides a code somebody chose.
#include "addressbook/areacodechoice.h"
#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/countrycodes.h"
#include "app/vexaapp.h"
#include "core/resourcehandler.h"
#include "support/tempdatafolder.h"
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
        vexa::test::TempDataFolder folder;
        vexa::test::SimulatedModems modems(1);
        vexa::test::FakeTray tray(false);
        vexa::test::ModalDriver driver;
        folder.WriteFile("General.ini", "[General]\nStartMode=0\n[Debug]\nDebugOn=1\n");
        folder.WriteFile("EIM.ini", modems.EIMIni());
        if (!c.addressBook.isEmpty())
            folder.WriteFile("AddressBook.ini", "[General]\n" + c.addressBook);
        CVexaApp app(QStringList{"vexa", "--data", folder.Path()});
        const QString imsi = c.imsi;
        app.SetManagerSteps(
            StandardManagerSteps([imsi] { return std::make_shared<OneModem>(imsi); }));
        app.SetStartupUi({});
        app.SetTray(&tray);
        ASSERT_TRUE(app.InitInstance());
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
        app.ExitInstance();
    }
}

} // namespace
