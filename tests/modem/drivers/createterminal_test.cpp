// The terminal manager builds each detected modem's driver from its model string: a wrong row
// runs a modem in the wrong dialogue (PDU commands to a text-mode setting, or an iWOW's PDU read
// one line early), so the whole table is checked, in both modes.
#include "modem/gsmterminalmanager.h"
#include "modem/iwow3800gsmterminal.h"
#include "modem/teltonterminal.h"
#include "modem/wcgsmterminal.h"
#include "terminalfixture.h"

namespace {

enum class Driver
{
    None,
    WcPdu,
    IWow,
    Telton,
    Text0,
    Text1
};

Driver Kind(const CGSMTerminal *terminal)
{
    if (!terminal)
        return Driver::None;
    if (const auto *text = dynamic_cast<const CWcGSMTerminal *>(terminal))
        return text->GetModelFlag() ? Driver::Text1 : Driver::Text0;
    if (dynamic_cast<const CIWow3800GSMTerminal *>(terminal))
        return Driver::IWow;
    if (dynamic_cast<const CTeltonTerminal *>(terminal))
        return Driver::Telton;
    return dynamic_cast<const CWcPDUGSMTerminal *>(terminal) ? Driver::WcPdu : Driver::None;
}

} // namespace

using CreateTerminalTest = vexa::test::TerminalTest;

TEST_F(CreateTerminalTest, EachModelGetsItsFamilysDriverInPduAndInTextMode)
{
    struct Case
    {
        const char *model;
        Driver pdu, text;
    };
    const Case cases[] = {
        {"WAVECOM MODEM", Driver::WcPdu, Driver::Text0},
        {"wavecom modem", Driver::WcPdu, Driver::Text0},
        {"iWOW", Driver::IWow, Driver::Text1},
        {"IWOW", Driver::IWow, Driver::Text1},
        {"WAVECOM WIRELESS CPU", Driver::IWow, Driver::Text1},
        {"Sierra Wireless", Driver::IWow, Driver::Text1},
        {"USB MODEM Inc.", Driver::WcPdu, Driver::Text0},
        {"Undefined", Driver::Telton, Driver::Text0},
        {"undefined", Driver::Telton, Driver::Text0},
        {"iWOW 3800", Driver::None, Driver::None}, // the whole string is compared
        {"Nokia", Driver::None, Driver::None},
        {"", Driver::None, Driver::None},
    };
    for (const bool pdu : {true, false}) {
        folder.WriteFile("EIM.ini", QByteArray("[General]\nSupportPDU=") + (pdu ? "1" : "0")
                                        + "\nSupportConcat=0\n");
        CGSMTerminalManager manager(services, std::make_shared<vexa::test::FixedDetector>());
        ASSERT_EQ(manager.Init("EIM.ini"), CGSMTerminalManager::NoModemDetected);
        for (const Case &c : cases)
            EXPECT_EQ(Kind(manager.CreateTerminal(c.model).get()), pdu ? c.pdu : c.text)
                << c.model << (pdu ? " in PDU mode" : " in text mode");
        manager.CleanUp();
    }
}
