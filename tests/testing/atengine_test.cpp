// The drivers are only as well tested as the modem they talk to is faithful: every answer the
// simulator's interpreter gives must have the syntax, error codes and side effects of a modem
// following V.250 and 3GPP TS 27.005/27.007, including the awkward cases drivers meet in the
// field (commands split across reads, noise before AT, a SIM full of messages, calls).
#include "modemsim/atengine.h"
#include "modemsim/smspdu.h"
#include "simclient.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace vexa::modemsim;
using vexa::test::Visible;

namespace {

std::string Shown(const QByteArray &bytes)
{
    return Visible(bytes).toStdString();
}

// An engine with echo off, as the drivers set it.
AtEngine Quiet(ModemOptions options = {})
{
    AtEngine engine(std::move(options));
    engine.Feed("ATE0\r");
    return engine;
}

IncomingSms Sms(const QString &text, Coding coding = Coding::Gsm7)
{
    return {QStringLiteral("+4587654321"), text, coding,
            QDateTime::fromString(QStringLiteral("2026-12-12T10:30:00+01:00"), Qt::ISODate)};
}

} // namespace

TEST(AtEngine, AnswersAsModemsPrintThem)
{
    struct Case
    {
        const char *command;
        const char *answer;
    };
    const Case cases[] = {
        {"AT\r", "\r\nOK\r\n"},
        {"at+cgmi\r", "\r\nWAVECOM MODEM\r\n\r\nOK\r\n"},
        {"AT+CGMI;+CIMI\r", "\r\nWAVECOM MODEM\r\n\r\n240071234567890\r\n\r\nOK\r\n"},
        {"AT+CSQ\r", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n"},
        {"AT+CNMI?\r", "\r\n+CNMI: 0,0,0,0,0\r\n\r\nOK\r\n"},
        {"AT+CMGF=?\r", "\r\n+CMGF: (0-1)\r\n\r\nOK\r\n"},
        {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",0,30,\"SM\",0,30,\"SM\",0,30\r\n\r\nOK\r\n"},
        {"AT+CLIP?\r", "\r\n+CLIP: 0,1\r\n\r\nOK\r\n"},
        {"AT+CSMP=17,167,0,8;+CSMP?\r", "\r\n+CSMP: 17,167,0,8\r\n\r\nOK\r\n"},
        {"AT+CGSMS=1\r", "\r\nOK\r\n"},
        {"ATH\r", "\r\nOK\r\n"},
        {"\x1b\nxxAT+CSDH?\r", "\r\n+CSDH: 0\r\n\r\nOK\r\n"}, // noise before the prefix
        {"hello\r", ""},                                      // not a command line at all
        {"AT+XYZ\r", "\r\nERROR\r\n"},
        {"AT+CMGF=2\r", "\r\nERROR\r\n"},
        {"AT+CGMI;+XYZ;+CIMI\r", "\r\nWAVECOM MODEM\r\n\r\nERROR\r\n"}, // stops at the error
        {"AT+CMGR=31\r", "\r\n+CMS ERROR: 321\r\n"},
        {"AT+CMGR=1\r", "\r\n+CMS ERROR: 321\r\n"},
        {"AT+CMGD=1,5\r", "\r\n+CMS ERROR: 302\r\n"},
        {"AT+CPMS=\"ME\"\r", "\r\n+CMS ERROR: 302\r\n"},
        {"AT+CNMI=4\r", "\r\n+CMS ERROR: 302\r\n"},
        {"AT+CMGS=\"12\"\r", "\r\n+CMS ERROR: 304\r\n"},
        {"AT+CSCS=\"XYZ\"\r", "\r\nERROR\r\n"},
        {"AT+CMEE=1;+CSCS=\"XYZ\"\r", "\r\n+CME ERROR: 4\r\n"},
    };
    for (const Case &c : cases) {
        AtEngine engine = Quiet();
        EXPECT_EQ(Shown(engine.Feed(c.command)), Shown(c.answer)) << Shown(c.command);
    }
}

// Several simulators in one test, or in several programs, are told apart by their IMEI, as the
// detection tells modems apart: each has one of its own, 15 digits ending in a valid check digit.
TEST(AtEngine, EachModemAnswersAnImeiOfItsOwn)
{
    AtEngine first = Quiet();
    AtEngine second = Quiet();
    const QByteArray imei = first.Options().imei;
    EXPECT_NE(imei, second.Options().imei);
    ASSERT_EQ(imei.size(), 15);
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        int d = imei[i] - '0';
        ASSERT_TRUE(d >= 0 && d <= 9);
        if (i % 2 == 1 && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    EXPECT_EQ(sum % 10, 0) << "the Luhn check digit";
    EXPECT_EQ(Shown(first.Feed("AT+CGSN\r")), Shown("\r\n" + imei + "\r\n\r\nOK\r\n"));
}

// A modem that refuses PDU mode, and a device that answers AT but no SMS command.
TEST(AtEngine, TextOnlyModemsAndDevicesWithoutSms)
{
    ModemOptions textOnly;
    textOnly.pduMode = false;
    AtEngine text(textOnly);
    text.Feed("ATE0\r");
    EXPECT_EQ(Shown(text.Feed("AT+CMGF=0\r")), Shown("\r\nERROR\r\n"));
    EXPECT_EQ(Shown(text.Feed("AT+CMGF?\r")), Shown("\r\n+CMGF: 1\r\n\r\nOK\r\n"));
    EXPECT_EQ(Shown(text.Feed("AT+CMGF=1\r")), Shown("\r\nOK\r\n"));
    ModemOptions noSms;
    noSms.smsCommands = false;
    AtEngine plain(noSms);
    plain.Feed("ATE0\r");
    EXPECT_EQ(Shown(plain.Feed("AT\r")), Shown("\r\nOK\r\n"));
    EXPECT_EQ(Shown(plain.Feed("AT+CGMI\r")), Shown("\r\nWAVECOM MODEM\r\n\r\nOK\r\n"));
    for (const char *command : {"AT+CMGF=0\r", "AT+CMGF=1\r", "AT+CNMI=2,2,0,0,0\r",
                                "AT+CMGL=4\r", "AT+CMGS=12\r"})
        EXPECT_EQ(Shown(plain.Feed(command)), Shown("\r\nERROR\r\n")) << command;
}

TEST(AtEngine, MakerTextIsAnOption)
{
    for (const char *maker : {"WAVECOM MODEM", "iWOW", "Undefined"}) {
        ModemOptions options;
        options.manufacturer = maker;
        AtEngine engine = Quiet(options);
        EXPECT_EQ(Shown(engine.Feed("AT+CGMI\r")),
                  Shown("\r\n" + QByteArray(maker) + "\r\n\r\nOK\r\n"));
    }
}

// The modems the detection must tell apart: one deaf to a command, one without a SIM, one that
// refuses to delete what its SIM holds.
TEST(AtEngine, DeafCommandsMissingSimAndRefusedDeletions)
{
    AtEngine deaf = Quiet();
    deaf.SetDeafTo({"at+cgsn"});
    EXPECT_EQ(Shown(deaf.Feed("AT+CGSN\r")), "");
    EXPECT_EQ(Shown(deaf.Feed("AT+CIMI\r")), Shown("\r\n240071234567890\r\n\r\nOK\r\n"));
    deaf.SetDeafTo({});
    EXPECT_EQ(Shown(deaf.Feed("AT+CGSN\r")),
              Shown("\r\n" + deaf.Options().imei + "\r\n\r\nOK\r\n"));

    ModemOptions noSim;
    noSim.simInserted = false;
    noSim.cmee = 1;
    AtEngine empty = Quiet(noSim);
    EXPECT_EQ(Shown(empty.Feed("AT+CIMI\r")), Shown("\r\n+CME ERROR: 10\r\n"));
    EXPECT_EQ(Shown(empty.Feed("AT+CGMI\r")), Shown("\r\nWAVECOM MODEM\r\n\r\nOK\r\n"));
    noSim.cmee = 0; // without AT+CMEE=1 an equipment error is a plain ERROR
    EXPECT_EQ(Shown(Quiet(noSim).Feed("AT+CIMI\r")), Shown("\r\nERROR\r\n"));

    AtEngine refusing = Quiet();
    ASSERT_EQ(refusing.StoreSms(Sms("keep me")), 1);
    refusing.SetRefuseDelete(321);
    EXPECT_EQ(Shown(refusing.Feed("AT+CMGD=1,4\r")), Shown("\r\n+CMS ERROR: 321\r\n"));
    EXPECT_EQ(refusing.StoredCount(), 1);
    refusing.SetRefuseDelete(0);
    EXPECT_EQ(Shown(refusing.Feed("AT+CMGD=1,4\r")), Shown("\r\nOK\r\n"));
    EXPECT_EQ(refusing.StoredCount(), 0);
}

TEST(AtEngine, EchoNumericResultsAndReset)
{
    AtEngine engine; // a modem starts with echo on
    EXPECT_EQ(Shown(engine.Feed("AT+CSQ\r")), Shown("AT+CSQ\r\r\n+CSQ: 17,99\r\n\r\nOK\r\n"));
    EXPECT_EQ(Shown(engine.Feed("ATE0V0\r")), Shown("ATE0V0\r0\r"));
    EXPECT_EQ(Shown(engine.Feed("AT+CSQ\r")), Shown("+CSQ: 17,99\r\n0\r"));
    EXPECT_EQ(Shown(engine.Feed("AT+XYZ\r")), Shown("4\r"));
    EXPECT_EQ(Shown(engine.Feed("ATZ\r")), Shown("\r\nOK\r\n"));
    EXPECT_EQ(Shown(engine.Feed("AT\r")), Shown("AT\r\r\nOK\r\n"));
}

TEST(AtEngine, CommandsAndBodiesSplitAcrossReads)
{
    AtEngine engine = Quiet();
    EXPECT_EQ(engine.Feed("AT+C"), "");
    EXPECT_EQ(engine.Feed("SQ"), "");
    EXPECT_EQ(Shown(engine.Feed("\r\n")), Shown("\r\n+CSQ: 17,99\r\n\r\nOK\r\n"));
    EXPECT_EQ(Shown(engine.Feed("AT+CMGS=18\r0011000A91542143")), Shown("\r\n> "));
    EXPECT_EQ(Shown(engine.Feed("65870000AA05C8329BFD06\x1a")),
              Shown("\r\n+CMGS: 0\r\n\r\nOK\r\n"));
    ASSERT_EQ(engine.Sent().size(), 1);
    EXPECT_EQ(engine.Sent()[0].text, "Hello");
}

TEST(AtEngine, TextModeSendsAsTheDriversWriteThem)
{
    AtEngine engine = Quiet();
    engine.Feed("AT+CMGF=1\r");
    // The number without quotes, a text of two lines: the modem prompts for each line.
    EXPECT_EQ(Shown(engine.Feed("AT+CMGS=+4512345678\r")), Shown("\r\n> "));
    EXPECT_EQ(Shown(engine.Feed("first line\rsecond line\x1a")),
              Shown("\r\n> \r\n+CMGS: 0\r\n\r\nOK\r\n"));
    // UCS-2 coding chosen with +CSMP: the text is typed as hex.
    engine.Feed("AT+CSMP=17,167,0,8\r");
    engine.Feed("AT+CMGS=\"+4512345678\",145\r");
    engine.Feed("004700FC006C\x1a");
    // ESC cancels without sending.
    EXPECT_EQ(Shown(engine.Feed("AT+CMGS=\"+4512345678\"\rnever\x1b")), Shown("\r\n> \r\nOK\r\n"));
    engine.SetRefuseSend(500);
    EXPECT_EQ(Shown(engine.Feed("AT+CMGS=\"+4512345678\"\rrefused\x1a")),
              Shown("\r\n> \r\n+CMS ERROR: 500\r\n"));

    const QList<SentSms> &sent = engine.Sent();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].number, "+4512345678");
    EXPECT_EQ(sent[0].text, "first line\nsecond line");
    EXPECT_FALSE(sent[0].pduMode);
    EXPECT_EQ(sent[1].text, QString::fromUtf8("Gül"));
    EXPECT_EQ(sent[1].coding, Coding::Ucs2);
    EXPECT_FALSE(sent[2].accepted);
    EXPECT_EQ(sent[2].cmsError, 500);
}

TEST(AtEngine, IncomingMessagesFollowCnmi)
{
    AtEngine engine = Quiet();
    // Indications off: stored quietly.
    EXPECT_EQ(engine.InjectSms(Sms("one")), "");
    EXPECT_EQ(engine.StoredCount(), 1);
    // Routed straight to the terminal, and not stored.
    engine.Feed("AT+CNMI=2,2,0,0,0\r");
    const QByteArray routed = engine.InjectSms(Sms("two"));
    ASSERT_TRUE(routed.startsWith("\r\n+CMT: ,")) << Shown(routed);
    const auto pdu = SmsPdu::Decode(routed.split('\n')[2].trimmed());
    ASSERT_TRUE(pdu);
    EXPECT_EQ(pdu->text, "two");
    EXPECT_EQ(pdu->number, "+4587654321");
    EXPECT_EQ(engine.StoredCount(), 1);
    // Text mode shows UCS-2 text as hex.
    engine.Feed("AT+CMGF=1\r");
    EXPECT_EQ(Shown(engine.InjectSms(Sms(QString::fromUtf8("Gül"), Coding::Ucs2))),
              Shown("\r\n+CMT: \"+4587654321\",,\"26/12/12,10:30:00+04\"\r\n004700FC006C\r\n"));
    // Stored and indicated.
    engine.Feed("AT+CNMI=2,1,0,0,0\r");
    EXPECT_EQ(Shown(engine.InjectSms(Sms("three"))), Shown("\r\n+CMTI: \"SM\",2\r\n"));
}

TEST(AtEngine, RouteOnlyModemRefusesToStoreNewMessagesAndRoutesThem)
{
    AtEngine engine = Quiet();
    engine.SetRouteOnly(true);
    EXPECT_EQ(Shown(engine.Feed("AT+CNMI=2,1,0,0,0\r")), Shown("\r\n+CMS ERROR: 303\r\n"));
    EXPECT_EQ(Shown(engine.Feed("AT+CNMI=2,2,0,0,0\r")), Shown("\r\nOK\r\n"));
    EXPECT_TRUE(engine.InjectSms(Sms("routed")).startsWith("\r\n+CMT: ,"));
    EXPECT_EQ(engine.StoredCount(), 0);
}

TEST(AtEngine, ConcatenatedMessageArrivesAsPartsOfOneReference)
{
    AtEngine engine = Quiet();
    engine.Feed("AT+CNMI=2,2,0,0,0\r");
    IncomingSms sms = Sms(QStringLiteral("x").repeated(200));
    sms.concatenated = true;
    const QList<QByteArray> lines = engine.InjectSms(sms).split('\n');
    // Each part framed on its own: CR LF +CMT: ... CR LF PDU CR LF.
    ASSERT_EQ(lines.size(), 7);
    const auto first = SmsPdu::Decode(lines[2].trimmed());
    const auto second = SmsPdu::Decode(lines[5].trimmed());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->concatTotal, 2);
    EXPECT_EQ(first->concatSequence, 1);
    EXPECT_EQ(second->concatSequence, 2);
    EXPECT_EQ(first->concatReference, second->concatReference);
    EXPECT_EQ(first->text + second->text, sms.text);
    EXPECT_EQ(first->firstOctet, 0x44);
}

TEST(AtEngine, IwowLayoutPutsAnEmptyLineBeforeThePdu)
{
    ModemOptions options;
    options.manufacturer = "iWOW";
    options.blankLineBeforeCmtPdu = true;
    AtEngine engine = Quiet(options);
    engine.Feed("AT+CNMI=2,2,0,0,0\r");
    const QByteArray out = engine.InjectSms(Sms("Hello"));
    EXPECT_TRUE(out.startsWith("\r\n+CMT: ,23\r\n\r\n0691")) << Shown(out);
    EXPECT_TRUE(out.endsWith("C8329BFD06\r\n")) << Shown(out);
}

TEST(AtEngine, FullSimHoldsNewMessagesUntilDeletionMakesRoom)
{
    ModemOptions options;
    options.capacity = 5;
    AtEngine engine = Quiet(options);
    engine.Feed("AT+CNMI=2,1,0,0,0\r");
    EXPECT_EQ(engine.FillSim(), 5);
    EXPECT_EQ(Shown(engine.Feed("AT+CPMS?\r")),
              Shown("\r\n+CPMS: \"SM\",5,5,\"SM\",5,5,\"SM\",5,5\r\n\r\nOK\r\n"));
    EXPECT_EQ(engine.InjectSms(Sms("waiting")), "");
    EXPECT_EQ(engine.PendingCount(), 1);
    // Listing reads every unread one; deleting the read ones lets the held message in.
    const QByteArray listing = engine.Feed("AT+CMGL=0\r");
    EXPECT_EQ(listing.count("+CMGL: "), 5);
    EXPECT_TRUE(listing.endsWith("\r\n\r\nOK\r\n"));
    EXPECT_EQ(engine.Feed("AT+CMGL=0\r"), "\r\nOK\r\n");
    EXPECT_EQ(Shown(engine.Feed("AT+CMGD=1,1\r")), Shown("\r\nOK\r\n\r\n+CMTI: \"SM\",1\r\n"));
    EXPECT_EQ(engine.StoredCount(), 1);
    EXPECT_EQ(engine.PendingCount(), 0);
}

TEST(AtEngine, DeleteByIndexAndFlags)
{
    AtEngine engine = Quiet();
    for (const char *text : {"a", "b", "c"})
        engine.InjectSms(Sms(text));
    engine.Feed("AT+CMGR=2\r");                            // now read
    EXPECT_EQ(engine.Feed("AT+CMGD=1,2\r"), "\r\nOK\r\n"); // read and sent: only 2
    EXPECT_EQ(engine.StoredCount(), 2);
    EXPECT_EQ(Shown(engine.Feed("AT+CMGR=2\r")), Shown("\r\n+CMS ERROR: 321\r\n"));
    EXPECT_EQ(engine.Feed("AT+CMGD=3\r"), "\r\nOK\r\n");
    EXPECT_EQ(engine.StoredCount(), 1);
    EXPECT_EQ(engine.Feed("AT+CMGD=1,4\r"), "\r\nOK\r\n"); // everything, index ignored
    EXPECT_EQ(engine.StoredCount(), 0);
}

TEST(AtEngine, IncomingCallRingsAndShowsTheCallerWhenAsked)
{
    AtEngine engine = Quiet();
    EXPECT_EQ(Shown(engine.InjectCall("+4587654321")), Shown("\r\nRING\r\n"));
    engine.Feed("AT+CLIP=1\r");
    EXPECT_EQ(Shown(engine.InjectCall("012345")),
              Shown("\r\nRING\r\n\r\n+CLIP: \"012345\",129\r\n"));
    EXPECT_TRUE(engine.CallActive());
    engine.Feed("ATH\r");
    EXPECT_FALSE(engine.CallActive());
}

TEST(AtEngine, MalformedPdusAreRefusedWithoutHarm)
{
    const char *malformed[] = {
        "0011000A9154214365870000AA05C8329BFD",     // user data cut short
        "0011000A9154214365870000AA05C8329BFD0600", // a byte too many
        "0013000A9154214365870000AA05C8329BFD06",   // a reserved message type
        "001100FF9154214365870000AA05C8329BFD06",   // a 255-digit address
        "0011000A9154214365870000AAFFC8329BFD06",   // 255 septets
        "0011000A9154214365870000AA05C8329BFD0",    // odd number of hex digits
        "0011000A9154214365870000AA05C8329BFDXY",   // not hex
        "",
    };
    for (const char *pdu : malformed) {
        EXPECT_FALSE(SmsPdu::Decode(pdu)) << pdu;
        AtEngine engine = Quiet();
        const QByteArray command = "AT+CMGS=18\r" + QByteArray(pdu) + "\x1a";
        EXPECT_EQ(Shown(engine.Feed(command)), Shown("\r\n> \r\n+CMS ERROR: 304\r\n")) << pdu;
        ASSERT_EQ(engine.Sent().size(), 1);
        EXPECT_FALSE(engine.Sent()[0].accepted);
    }
    // Mutations of good PDUs never take the decoder out of bounds (libgammu trusts lengths).
    const QByteArray seeds[] = {"06915419000000040A91547856341200006221210103004005C8329BFD06",
                                "0051000A9154214365870008AA080500030702010048"};
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes = QByteArray::fromHex(seeds[i % 2]);
        for (int edits = random.bounded(1, 4); edits > 0; --edits) {
            const int at = random.bounded(int(bytes.size()));
            if (random.bounded(2) == 0)
                bytes[at] = char(random.bounded(256));
            else
                bytes.remove(at, 1);
        }
        SmsPdu::Decode(bytes.toHex());
    }
}
