#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Small pure parsers of the modem's replies, one per reply, apart from any I/O, so the decoders
// call them and tests feed them raw lines as modems print them.
namespace vexa::modem {

// "+CMGS: <mr>": the modem took a message for sending. The message reference (or -1 when the
// line carries none) when the line holds "+CMGS:"; nothing otherwise.
std::optional<int> ParseCmgs(QStringView line);

// "+CMS ERROR: <code>": the modem refused an SMS command. The code (0 when not a number).
std::optional<int> ParseCmsError(QStringView line);

// "+CSQ: <rssi>,<ber>": the rssi, its leading digits (0 when none). Nothing when the line holds
// no "+CSQ: " or no comma after it.
std::optional<int> ParseCsq(QStringView line);

// "+CLIP: \"<number>\",<type>": the caller's number, possibly empty. Nothing when the line holds
// no "+CLIP: \"" or the number has no closing quote.
std::optional<QString> ParseClip(QStringView line);

// The line that ends a command's answer (V.250 verbose result codes, 3GPP TS 27.005/27.007 errors).
struct FinalResult
{
    enum Kind
    {
        Ok,
        Error,    // a plain ERROR
        CmsError, // +CMS ERROR: <code>, the SMS commands' refusal
        CmeError  // +CME ERROR: <code>, the equipment's refusal
    };
    Kind kind = Ok;
    int code = 0; // the number after +CMS/+CME ERROR: (0 when it is not a number)
    bool operator==(const FinalResult &) const = default;
};

// The final result the whole line is (blanks around it ignored); nothing for any other line, an
// echo of a command or a vendor line included.
std::optional<FinalResult> ParseFinalResult(QStringView line);

// "+CMTI: \"<mem>\",<index>": a message stored in memory mem at index. Nothing when the line is
// not one or the index is not a positive number.
struct StoredMessage
{
    QString memory;
    int index = 0;
    bool operator==(const StoredMessage &) const = default;
};
std::optional<StoredMessage> ParseCmti(QStringView line);

// Whether the line is one a modem prints on its own, never as part of a command's answer: new
// message and status reports, calls, and vendor lines ("^BOOT:...", "^RSSI:...", "+QIND: ...",
// "*EMRDY: 1").
bool IsUnsolicited(QStringView line);

// Whether the whole line is a vendor's status report: "^" or "*" and a name in capitals with a
// colon ("^RSSI:14", "^DSFLOWRPT:...", "*EMRDY: 1"), or "+QIND: ...". Some USB modems print
// such lines several times a second, between any two lines of their answers; none carries
// anything the system acts on.
bool IsVendorReport(QStringView line);

// The characters that vendor reports take at the front of the text after a message's header,
// each on its line and framed by an empty line before it where the modem prints one
// ("\r\n^RSSI:14\r\n"); 0 when none lies there. Nothing while a line that may yet prove to be
// one has not ended.
std::optional<qsizetype> VendorReportsAhead(QStringView rest);

// One response taken from the front of a modem's stream of text.
struct ModemResponse
{
    enum Kind
    {
        Empty,    // an empty line
        Listed,   // a +CMGL: header with its PDU line
        Received, // a +CMT: header with its PDU line
        ReadBack, // a +CMGR: header with its PDU line
        Status,   // any other line: results, echoes, unsolicited reports
        Prompt    // the send prompt "> ", which ends no line
    };
    Kind kind = Empty;
    QString line;     // the line (the header for Listed and Received)
    QString pdu;      // the PDU text of Listed and Received
    int consumed = 0; // characters to drop from the front of the stream
    // Text mode: the sender, the service centre's time stamp and the text of Listed and
    // Received; deliver is false for a listed message that is not unread.
    QString sender;
    QString stamp;
    QString text;
    bool deliver = true;
};

// Where a modem family puts the PDU line of a +CMT: response.
struct ResponseLayout
{
    // iWOW modems print an empty line between the +CMT: header and its PDU.
    bool blankLineBeforeCmtPdu = false;
};

// Takes one complete response from the front of the stream: one line, or a +CMT:, +CMGL: or
// +CMGR: header with its PDU line (vendor reports between the two are passed over), or the send
// prompt "> " (which ends no line) on its own. Nothing while the response has not fully arrived;
// what follows it waits.
std::optional<ModemResponse> TakeResponse(QStringView stream, const ResponseLayout &layout = {});
// The send prompt "> " at the front of the stream, taken alone; nothing otherwise.
std::optional<ModemResponse> TakePrompt(QStringView stream);

} // namespace vexa::modem
