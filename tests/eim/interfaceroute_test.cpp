// Every sender (scheduler, date events, auto-response replies, vouchers, the server relaying an
// agent's request) picks the interface of its job by this one choice: a wrong entry sends an
// agent PC's messages to modems it does not have, or a gateway text to a modem.
#include "eim/interfaceroute.h"

#include <gtest/gtest.h>

TEST(RouteInterfaceName, ModemTypesFollowTheModeGatewayTypesAlwaysGoToTheGateway)
{
    struct Case
    {
        int mode;
        int messageType;
        const char *expected;
    };
    const Case cases[] = {
        {1, 0, "GSMTerminalManager"},
        {1, 1, "GSMTerminalManager"},
        {1, 2, "GSMTerminalManager"},
        {1, 3, "HTTPSMS"},
        {1, 4, "HTTPSMS"},
        {1, 5, "HTTPSMS"},
        {1, 255, "HTTPSMS"},
        {2, 0, "VexaAgent"},
        {2, 1, "VexaAgent"},
        {2, 2, "VexaAgent"},
        {2, 3, "HTTPSMS"},
        {2, 4, "HTTPSMS"},
        {2, 9, "HTTPSMS"},
        {3, 0, "GSMTerminalManager"},
        {3, 1, "GSMTerminalManager"},
        {3, 2, "GSMTerminalManager"},
        {3, 3, "HTTPSMS"},
        {3, 4, "HTTPSMS"},
        {3, 200, "HTTPSMS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", type " << c.messageType);
        EXPECT_EQ(QString::fromLatin1(c.expected), RouteInterfaceName(c.mode, c.messageType));
    }
}
