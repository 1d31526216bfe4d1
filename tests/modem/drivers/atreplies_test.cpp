// The modem's replies arrive as raw text mixed with echoes, unsolicited reports and vendor lines.
// Each parser must pick out only its own reply, and the framing must hold back a response until
// all of it has arrived, or a received SMS is lost or read from half a PDU.
#include "modem/atreplies.h"
#include "modem/messageparts.h"
#include "splitstream.h"

#include <gtest/gtest.h>

using namespace vexa::modem;

// Every line goes through all four parsers, so each row states what each one must return for it;
// an empty optional means that parser must decline the line.
TEST(AtReplies, EachParserRecognisesOnlyItsOwnLine)
{
    struct Case
    {
        const char *line;
        std::optional<int> cmgs, cmsError, csq;
        std::optional<QString> clip;
    };
    // Worked edges: "+CMGS:" with no number still counts as a confirmation, read as -1; a CMS
    // error with a non-numeric code reads as 0; a CSQ line needs ": " and a comma, and an empty
    // first field reads as 0; a CLIP number needs its closing quote, and an empty quoted number
    // gives an empty string rather than nothing.
    const Case cases[] = {
        {"+CMGS: 12", 12, {}, {}, {}},
        {"+CMGS: 255,\"0412\"", 255, {}, {}, {}},
        {"+CMGS:", -1, {}, {}, {}},
        {"AT+CMGS=17", {}, {}, {}, {}}, // an echo of the command is not a confirmation
        {"+CMS ERROR: 500", {}, 500, {}, {}},
        {"+CMS ERROR: unknown", {}, 0, {}, {}},
        {"ERROR", {}, {}, {}, {}},
        {"+CMTI: \"SM\",3", {}, {}, {}, {}},
        {"^BOOT:12345,0,0,0,72", {}, {}, {}, {}},
        {"+CSQ: 17,99", {}, {}, 17, {}},
        {"+CSQ: 99,99", {}, {}, 99, {}},
        {"+CSQ: 17", {}, {}, {}, {}},   // no comma: not taken
        {"+CSQ:17,99", {}, {}, {}, {}}, // needs the blank
        {"+CSQ: ,99", {}, {}, 0, {}},
        {"+CLIP: \"+4512345678\",145", {}, {}, {}, QString("+4512345678")},
        {"+CLIP: \"\",128", {}, {}, {}, QString("")},
        {"+CLIP: \"12345", {}, {}, {}, {}}, // no closing quote
        {"RING", {}, {}, {}, {}},
        {"> ", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // All rows share the same assertions, so the trace names the line that failed.
        SCOPED_TRACE(c.line);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(ParseCmgs(line), c.cmgs);
        EXPECT_EQ(ParseCmsError(line), c.cmsError);
        EXPECT_EQ(ParseCsq(line), c.csq);
        EXPECT_EQ(ParseClip(line), c.clip);
    }
}

namespace {

// Every response TakeResponse finds, one after the other, as "kind:line|pdu".
QStringList TakeAll(QString stream, ResponseLayout layout = {})
{
    QStringList taken;
    // TakeResponse yields nothing once the rest is empty or incomplete, so the loop stops at the
    // first response that has not fully arrived; removing `consumed` characters keeps the stream
    // starting at the next response.
    while (const auto response = TakeResponse(stream, layout)) {
        // Indexed by the kind's value, so these names must stay in the order of the kind
        // enumeration.
        const char *kinds[] = {"empty", "listed", "received", "readback", "status", "prompt"};
        taken << QString("%1:%2|%3").arg(kinds[response->kind], response->line, response->pdu);
        stream.remove(0, response->consumed);
    }
    // Whatever waits for more input is shown as "left:", so a test can see exactly what was held
    // back.
    if (!stream.isEmpty())
        taken << "left:" + stream;
    return taken;
}

} // namespace

TEST(AtReplies, FinalResultsStoredNoticesAndUnsolicitedLines)
{
    using K = FinalResult;
    struct Case
    {
        const char *line;
        std::optional<FinalResult> final;
        std::optional<StoredMessage> stored;
        bool unsolicited;
    };
    // Surrounding blanks still give OK, but "OK then" is no result. A CME error with a text code
    // reads as 0. "+CMTI" with index 0 is unsolicited yet yields no stored message. "+CSQ: 17,99"
    // answers a command, so it is not unsolicited.
    const Case cases[] = {
        {"OK", K{K::Ok, 0}, {}, false},
        {" OK ", K{K::Ok, 0}, {}, false},
        {"ERROR", K{K::Error, 0}, {}, false},
        {"+CMS ERROR: 38", K{K::CmsError, 38}, {}, false},
        {"+CME ERROR: 10", K{K::CmeError, 10}, {}, false},
        {"+CME ERROR: SIM not inserted", K{K::CmeError, 0}, {}, false},
        {"OK then", {}, {}, false}, // a vendor's text that begins like a result is no result
        {"AT+CMGS=17", {}, {}, false},
        {"+CMGS: 12", {}, {}, false},
        {"+CMTI: \"SM\",3", {}, StoredMessage{"SM", 3}, true},
        {"+CMTI: \"ME\", 12", {}, StoredMessage{"ME", 12}, true},
        {"+CMTI: \"SM\",0", {}, {}, true},
        {"+CMT: ,24", {}, {}, true},
        {"^BOOT:12345,0,0,0,72", {}, {}, true},
        {"^RSSI:14", {}, {}, true},
        {"RING", {}, {}, true},
        {"+CLIP: \"+4512345678\",145", {}, {}, true},
        {"+CSQ: 17,99", {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(ParseFinalResult(line), c.final);
        EXPECT_EQ(ParseCmti(line), c.stored);
        EXPECT_EQ(IsUnsolicited(line), c.unsolicited);
    }
}

TEST(AtReplies, TakesOneResponseAtATimeAndWaitsForIncompleteOnes)
{
    struct Case
    {
        const char *name;
        QString stream;
        QStringList expected;
        // Passed as the layout's first member, for modems that put an empty line between a "+CMT:"
        // header and its PDU.
        bool iwow = false;
    };
    // A "+CMT:" header is never taken without its PDU: "+CMT: ,24\r\n0791" stays whole because the
    // PDU line has no terminator yet. In the iWOW layout, the empty line before the PDU is
    // skipped, and the one after it becomes an empty response.
    const Case cases[] = {
        {"a send: prompt, then confirmation",
         "\r\n> \r\n+CMGS: 12\r\n\r\nOK\r\n",
         {"empty:|", "prompt:|", "empty:|", "status:+CMGS: 12|", "empty:|", "status:OK|"}},
        {"an unsolicited +CMTI and a vendor line in the middle of a send",
         "\r\n> \r\n+CMTI: \"SM\",3\r\n^BOOT:1,0\r\n+CMS ERROR: 500\r\n",
         {"empty:|", "prompt:|", "empty:|", "status:+CMTI: \"SM\",3|", "status:^BOOT:1,0|",
          "status:+CMS ERROR: 500|"}},
        {"a +CMT: whose PDU has not arrived", "+CMT: ,24\r\n0791", {"left:+CMT: ,24\r\n0791"}},
        {"a +CMT: with its PDU",
         "+CMT: ,24\r\n0791AB\r\nOK\r\n",
         {"received:+CMT: ,24|0791AB", "status:OK|"}},
        {"an iWOW +CMT: with the empty line before the PDU",
         "+CMT: ,24\r\n\r\n0791AB\r\n\r\n",
         {"received:+CMT: ,24|0791AB", "empty:|"},
         true},
        {"a listing of three, its final result a line of its own",
         "+CMGL: 1,0,,3\r\nAA\r\n+CMGL: 2,0,,3\r\nBB\r\n+CMGL: 3,0,,3\r\nCC\r\n\r\nOK\r\n",
         {"listed:+CMGL: 1,0,,3|AA", "listed:+CMGL: 2,0,,3|BB", "listed:+CMGL: 3,0,,3|CC",
          "empty:|", "status:OK|"}},
        {"a listed entry is taken as soon as its PDU line is complete",
         "+CMGL: 1,0,,3\r\nAA\r\n+CSQ: 17,99\r\n",
         {"listed:+CMGL: 1,0,,3|AA", "status:+CSQ: 17,99|"}},
        {"an emptied record without a PDU line leaves the final result alone",
         "+CMGL: 1,0,,0\r\nOK\r\n",
         {"listed:+CMGL: 1,0,,0|", "status:OK|"}},
        {"a read message",
         "\r\n+CMGR: 0,,3\r\nAABBCC\r\n\r\nOK\r\n",
         {"empty:|", "readback:+CMGR: 0,,3|AABBCC", "empty:|", "status:OK|"}},
        {"a line that shares the send prompt's line",
         "\r\n> +CMTI: \"SM\",4\r\n",
         {"empty:|", "prompt:|", "status:+CMTI: \"SM\",4|"}},
        {"a line without terminator waits", "+CSQ: 17,9", {"left:+CSQ: 17,9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TakeAll(c.stream, {c.iwow}), c.expected);
    }
}

TEST(AtReplies, SplitAtEveryOffsetGivesTheSameResponses)
{
    const QString stream
        = "\r\n> \r\n+CMTI: \"SM\",1\r\n+CMGS: 7\r\n\r\nOK\r\n+CMT: ,22\r\nAABB\r\n"
          "+CMGL: 1,0,,3\r\nCC\r\n\r\nOK\r\n+CMGR: 1,,3\r\nDD\r\n\r\nOK\r\n";
    const QStringList whole = TakeAll(stream);
    // The cut runs to the stream's size inclusive, so both the empty first half and the whole
    // stream at once are tried.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        // What the first half allows is taken, the rest waits; then the second half arrives.
        QString buffer = stream.left(cut);
        QStringList taken;
        while (const auto response = TakeResponse(buffer)) {
            // Each response is rendered by parsing only its consumed slice again, which gives it
            // the same text as in `whole` and checks that the slice holds exactly one response.
            taken << TakeAll(buffer.left(response->consumed)).first();
            buffer.remove(0, response->consumed);
        }
        // The second half joins whatever the first half left waiting, as bytes from a modem would.
        buffer += stream.mid(cut);
        taken << TakeAll(buffer);
        EXPECT_EQ(taken, whole) << "cut at " << cut;
    }
}

namespace {

// What a decoder makes of one response: a prompt, a message, or the lines that belong to a
// command's answer (information lines, a listing's headers and final results); empty and
// unsolicited lines reach nobody.
QStringList Route(const ModemResponse &response)
{
    // Listed and read-back entries give both their header line and their PDU; a routed "+CMT:"
    // gives only its PDU.
    switch (response.kind) {
    case ModemResponse::Prompt:
        return {"prompt"};
    case ModemResponse::Listed:
    case ModemResponse::ReadBack:
        return {"answer:" + response.line, "message:" + response.pdu};
    case ModemResponse::Received:
        return {"message:" + response.pdu};
    case ModemResponse::Status:
        // Unsolicited status lines and empty lines fall through to the empty result, so they reach
        // neither an answer nor a message.
        if (!IsUnsolicited(response.line))
            return {"answer:" + response.line};
        break;
    case ModemResponse::Empty:
        break;
    }
    return {};
}

QStringList Routed(QString stream)
{
    QStringList routed;
    while (const auto response = TakeResponse(stream)) {
        stream.remove(0, response->consumed);
        routed << Route(*response);
    }
    if (!stream.isEmpty())
        routed << "left:" + stream;
    return routed;
}

} // namespace

// A modem that reports its state several times a second puts such lines anywhere between the
// lines of its answers: none may become part of an answer, a PDU or a message's text.
TEST(AtReplies, VendorReportsAmidASendAndAListingReachNoAnswerAndNoMessage)
{
    // Each report carries its own line ends, so it can be put between lines or in place of a line
    // end.
    const QString boot = "\r\n^BOOT:20952548,0,0,0,72\r\n";
    const QString rssi = "\r\n^RSSI:14\r\n";
    // A "^" report between a header and its PDU is dropped and the PDU is still taken. A partial
    // "^RSS" after a header could be either the PDU or a report, so nothing is taken. An empty
    // line after a header waits to see what follows it.
    const struct
    {
        const char *what;
        QString stream;
        QStringList routed;
    } cases[] = {
        {"before the send prompt", rssi + boot + "\r\n> ", {"prompt"}},
        {"between the body and the confirmation, and before its OK",
         rssi + "\r\n+CMGS: 12\r\n" + boot + "\r\nOK\r\n",
         {"answer:+CMGS: 12", "answer:OK"}},
        {"in place of the prompt's line end, a refusal after it",
         "\r\n> " + rssi + "\r\n+CMS ERROR: 500\r\n",
         {"prompt", "answer:+CMS ERROR: 500"}},
        {"between listed messages and before the listing's end",
         "\r\n+CMGL: 1,0,,3\r\nAA" + rssi + "+CMGL: 2,0,,3\r\nBB\r\n" + boot + "\r\nOK\r\n",
         {"answer:+CMGL: 1,0,,3", "message:AA", "answer:+CMGL: 2,0,,3", "message:BB", "answer:OK"}},
        {"between a listed header and its PDU",
         "+CMGL: 1,0,,3\r\n^RSSI:14\r\nAA\r\n+CMGL: 2,0,,3" + boot + "BB\r\n\r\nOK\r\n",
         {"answer:+CMGL: 1,0,,3", "message:AA", "answer:+CMGL: 2,0,,3", "message:BB", "answer:OK"}},
        {"between a routed header and its PDU",
         "+CMT: ,24" + rssi + "0791AB\r\n",
         {"message:0791AB"}},
        {"a report still arriving after a header holds it back",
         "+CMT: ,24\r\n^RSS",
         {"left:+CMT: ,24\r\n^RSS"}},
        {"an empty line after a header waits to show what follows",
         "+CMT: ,24\r\n\r\n",
         {"left:+CMT: ,24\r\n\r\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Routed(c.stream).join(" | ").toStdString(), c.routed.join(" | ").toStdString());
    }
    // The same stream split at every offset: what each part allows is taken, the rest waits.
    const QString stream = cases[4].stream + cases[1].stream + cases[5].stream;
    const auto take = [](QStringView rest) { return TakeResponse(rest); };
    // A cut at the full size parses the stream in one piece; comparing it with Routed checks that
    // the helper agrees with the plain loop before it is used as the reference.
    const QString whole = vexa::test::TakenInTwoParts(stream, stream.size(), take, Route);
    EXPECT_EQ(whole, Routed(stream).join(" | "));
    // Here the cut stops below the size, since the full size was taken as `whole` above.
    for (qsizetype cut = 0; cut < stream.size(); ++cut)
        EXPECT_EQ(vexa::test::TakenInTwoParts(stream, cut, take, Route).toStdString(),
                  whole.toStdString())
            << "cut at " << cut;

    // Only a whole line of a vendor's form is a report.
    for (const char *report :
         {"^RSSI:14", "^DSFLOWRPT:0000,0001", "^SMMEMFULL:\"SM\"", "*EMRDY: 1", "+QIND: SMS DONE"})
        EXPECT_TRUE(IsVendorReport(QString::fromLatin1(report))) << report;
    // A lowercase prefix, a smiley, text between asterisks, a PDU, a standard reply and an empty
    // line are not vendor reports, so message text that looks like them is kept.
    for (const char *text : {"^_^ see you", "^rssi:14", "*important*", "0791AB", "+CMGS: 3", ""})
        EXPECT_FALSE(IsVendorReport(QString::fromLatin1(text))) << text;
}

// Worked numbers: coding 0 holds 160 in a single part but 153 per part when concatenated, so 161
// becomes 153 and 8. Coding 2 splits 71 into 67 and 4, and coding 1 splits 141 into 134 and 7.
// With concatenation off, 300 stays one part, and an empty text still gives one empty part.
TEST(MessageParts, CutsByCodingAndGroupsByTheLimit)
{
    struct Case
    {
        int length, dcs;
        bool concat;
        std::vector<int> partLengths;
    };
    const Case cases[] = {
        {160, 0, true, {160}},  {161, 0, true, {153, 8}}, {200, 0, true, {153, 47}},
        {300, 0, false, {300}}, {68, 2, true, {68}},      {71, 2, true, {67, 4}},
        {140, 1, true, {140}},  {141, 1, true, {134, 7}}, {0, 0, true, {0}},
    };
    for (const Case &c : cases) {
        const QStringList parts = SplitIntoParts(QString(c.length, 'x'), c.dcs, c.concat);
        std::vector<int> lengths;
        for (const QString &part : parts)
            lengths.push_back(int(part.size()));
        EXPECT_EQ(lengths, c.partLengths) << c.length << " dcs " << c.dcs;
    }
    // GroupSizes(count, limit) makes groups of at most `limit`, filling the first groups fully; a
    // limit of 0 falls back to groups of one.
    EXPECT_EQ(GroupSizes(3, 2), (std::vector<int>{2, 1}));
    EXPECT_EQ(GroupSizes(4, 2), (std::vector<int>{2, 2}));
    EXPECT_EQ(GroupSizes(2, 5), (std::vector<int>{2}));
    EXPECT_EQ(GroupSizes(3, 0), (std::vector<int>{1, 1, 1})); // an edited TotalSubMsg of 0
}

TEST(MessageParts, NeverSplitsACharacterOutsideTheBasicPlane)
{
    // 66 units, then a surrogate pair straddling the 67-unit cut.
    const QString text = QString(66, 'a') + QString::fromUcs4(U"\U0001F600") + QString(10, 'b');
    // The cut falls back to 66 units so that the surrogate pair moves whole into the second part;
    // joining the parts gives back the exact text.
    const QStringList parts = SplitIntoParts(text, 2, true);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].size(), 66);
    EXPECT_EQ(parts.join(QString()), text);
}
