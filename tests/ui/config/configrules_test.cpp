// The rules behind the configuration sheet, apart from the widgets: which pages a sheet holds in
// each mode, which numbers a field takes, which server addresses an agent accepts, and the
// texts the pages show for the codes they read.
#include "ui/config/configrules.h"

#include <gtest/gtest.h>

using namespace vexa::ui::config;

namespace {

// Maps each PageKind that SheetPages returns through PageCaption and keeps SheetPages' order, so
// the tests compare sequences rather than sets of "Node::Page" captions.
QStringList Captions(int mode, bool hasHTTPSMS)
{
    QStringList captions;
    for (PageKind kind : SheetPages(mode, hasHTTPSMS))
        captions << PageCaption(kind);
    return captions;
}

// Every expected list below is this prefix plus a per-case tail, so the tests pin the seven basic
// pages first, in this order, in all three modes.
const QStringList BasicPages{"Basic::General",          "Basic::Address Book",
                             "Basic::Scheduler",        "Basic::Auto Response",
                             "Basic::Appointment Book", "Basic::SMS Subscription",
                             "Basic::Access Control"};

} // namespace

TEST(ConfigRules, PagesByModeAndGateway)
{
    // Mode 1 adds GSM Terminal, mode 2 adds Agent Settings instead, and mode 3 puts Server
    // Settings after GSM Terminal; with the gateway on, HTTP SMS comes last in every mode.
    const struct
    {
        const char *name;
        int mode;
        bool http;
        QStringList tail;
    } cases[] = {
        {"standalone", 1, false, {"Device::GSM Terminal"}},
        {"standalone with the gateway", 1, true, {"Device::GSM Terminal", "Device::HTTP SMS"}},
        {"agent", 2, false, {"Enterprise::Agent Settings"}},
        {"agent with the gateway", 2, true, {"Enterprise::Agent Settings", "Device::HTTP SMS"}},
        {"server", 3, false, {"Device::GSM Terminal", "Enterprise::Server Settings"}},
        {"server with the gateway",
         3,
         true,
         {"Device::GSM Terminal", "Enterprise::Server Settings", "Device::HTTP SMS"}},
    };
    // The case name goes into the failure message, so a failing row can be told apart from the
    // others.
    for (const auto &c : cases)
        EXPECT_EQ(Captions(c.mode, c.http), BasicPages + c.tail) << c.name;
}

TEST(ConfigRules, NumbersOutsideTheirFieldAreNamedWithTheRange)
{
    // The rows probe both ends of a range, spaces around the digits, an empty text, a sign below
    // the minimum, trailing letters, and a 20-digit number larger than any qint64.
    const struct
    {
        const char *text;
        qint64 min, max;
        bool accepted;
    } cases[] = {
        {"0", 0, 255, true},
        {"255", 0, 255, true},
        {" 7 ", 0, 255, true},
        {"256", 0, 255, false},
        {"", 0, 255, false},
        {"-1", 0, 255, false},
        {"0", 1, 255, false},
        {"1", 1, 255, true},
        {"65535", 0, 65535, true},
        {"65536", 0, 65535, false},
        {"12a", 0, 65535, false},
        {"-5", -10, 10, true},
        {"99999999999999999999", 0, 2147483647, false},
    };
    for (const auto &c : cases) {
        const auto error = NumberError(c.text, c.min, c.max);
        // A text counts as accepted exactly when NumberError returns no value. Any refusal names
        // the field's own bounds, e.g. "256" against 0..255 gives "Please enter an integer between
        // 0 and 255.".
        EXPECT_EQ(!error.has_value(), c.accepted) << c.text;
        if (error) {
            EXPECT_EQ(*error,
                      QString("Please enter an integer between %1 and %2.").arg(c.min).arg(c.max));
        }
    }
    // NumberValue trims spaces the same way NumberError accepts them, so " 42 " reads as 42 and a
    // leading minus is kept.
    EXPECT_EQ(NumberValue(" 42 "), 42);
    EXPECT_EQ(NumberValue("-3"), -3);
}

TEST(ConfigRules, ServerAddressesAreDottedIPv4)
{
    for (const char *good : {"192.168.1.20", "0.0.0.0", "255.255.255.255", "10.0.0.7"})
        EXPECT_TRUE(IsDottedIPv4(good)) << good;
    for (const char *bad : {"300.1.1.1", "vexa-server.lan", "192.168.1", "1.2.3.4.5", "",
                            " 1.2.3.4", "1.2.3.-4", "1..2.3", "1.2.3.4 "})
        EXPECT_FALSE(IsDottedIPv4(bad)) << bad;
}

TEST(ConfigRules, TextsOfTheCodesThePagesShow)
{
    EXPECT_EQ(AgentStateText(0), "Not Connected");
    EXPECT_EQ(AgentStateText(1), "Connected");
    EXPECT_EQ(AgentStateText(2), "Connecting...");
    // Codes both above and below the known range fall back to "Unknown".
    EXPECT_EQ(AgentStateText(7), "Unknown");
    EXPECT_EQ(AgentStateText(-1), "Unknown");

    // Unlike the agent state, an unknown stop-bit or parity code gives an empty text, e.g. stop
    // bit 3 and parity 5 or -1.
    EXPECT_EQ((QStringList{StopBitText(0), StopBitText(1), StopBitText(2), StopBitText(3)}),
              (QStringList{"1", "1.5", "2", ""}));
    EXPECT_EQ((QStringList{ParityText(0), ParityText(1), ParityText(2), ParityText(3),
                           ParityText(4), ParityText(5), ParityText(-1)}),
              (QStringList{"No Parity", "Odd Parity", "Even Parity", "Mark Parity", "Space Parity",
                           "", ""}));

    EXPECT_EQ(CharacterCountText(""), "[0 characters]");
    // The count is in characters, not UTF-8 bytes: "Grüße" counts 5 even though ü and ß take two
    // bytes each.
    EXPECT_EQ(CharacterCountText("Grüße"), "[5 characters]");
}

TEST(ConfigRules, BalanceSchemesEnableTheirControls)
{
    const struct
    {
        int scheme;
        bool numberRange, quota;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {5, false, true}};
    for (const auto &c : cases) {
        const SchemeControls enables = SchemeEnables(c.scheme);
        EXPECT_EQ(enables.numberRange, c.numberRange) << c.scheme;
        EXPECT_EQ(enables.quota, c.quota) << c.scheme;
    }
}
