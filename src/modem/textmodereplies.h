#pragma once

#include "atreplies.h"
#include "receivedledger.h"

#include <QString>
#include <QStringView>
#include <optional>

// The replies of a modem in SMS text mode (AT+CMGF=1), apart from any I/O. A text-mode message
// arrives as a header line naming its sender in double quotes, then its text as plain characters,
// which may hold any line, "+CMT:" or "OK" included. With AT+CSDH=1 the header ends with the
// text's length, so exactly that many characters are the text and none of them is ever read as a
// response.
namespace vexa::modem {

// A +CMT: or +CMGL: header of text mode.
struct TextHeader
{
    QString sender;  // the originating address as the modem prints it
    QString status;  // +CMGL: the message's status ("REC UNREAD", ...); +CMT: empty
    QString stamp;   // the service centre's time stamp as printed
    int length = -1; // the text's length in characters; -1 when the header does not give it
};

// "+CMT: \"<oa>\",[<alpha>],\"<scts>\"[,<tooa>,<fo>,<pid>,<dcs>,<sca>,<tosca>,<length>]". Nothing
// when the line holds no "+CMT: \"" or the sender has no closing quote.
std::optional<TextHeader> ParseCmtText(QStringView line);

// "+CMGL: <index>,\"<stat>\",\"<oa>\",[<alpha>],[<scts>][,<tooa>,<length>]". Nothing when the line
// holds no "+CMGL:" or its sender has no closing quote.
std::optional<TextHeader> ParseCmglText(QStringView line);

// "+CMGR:
// \"<stat>\",\"<oa>\",[<alpha>],\"<scts>\"[,<tooa>,<fo>,<pid>,<dcs>,<sca>,<tosca>,<length>]": the
// answer to reading one stored message. Nothing when the line holds no "+CMGR:" or its sender has
// no closing quote.
std::optional<TextHeader> ParseCmgrText(QStringView line);

// The longest text a header's length may announce: a text-mode message is one SMS, at most 280
// characters when the modem prints its octets as hexadecimal. A larger length is not believed.
inline constexpr int MaxTextLength = 1000;

// Takes one complete response from the front of a text-mode stream: the send prompt "> ", an
// empty line, a message header with its whole text (Received, Listed, ReadBack), or any other
// line (Status). A message's text is the header's length in characters after the header's line,
// or after one empty line when the modem prints one there. Without a length (a modem that ignored
// AT+CSDH=1) no line of a text is ever read as a response: a routed message's text is its next
// line (after at most one empty line), a listed one's runs to the next listed header or the
// listing's end, and a read one's to the end of the read's answer (an empty line and its final
// result), so a text line "OK" or "ERROR" stays text. Nothing while the response has not fully
// arrived. A listed message is handed on (deliver) when unread, and with listedReadToo when read
// too: a modem that keeps new messages until they are recorded holds a read one only when it was
// read but not recorded.
std::optional<ModemResponse> TakeTextResponse(QStringView stream, bool listedReadToo = false);

// The sender as handed on: with plusPrefix, an all-digit sender gets a leading "+"; one that has
// a "+" already, or holds letters (an alphanumeric sender), is kept as read.
QString ReceivedSender(const QString &sender, bool plusPrefix);

// What identifies a text-mode message, so it is handed on once.
ReceivedKey ReceivedKeyOfText(const QString &sender, const QString &stamp, const QString &text);

// The character sets a text-mode driver asks for (AT+CSCS), in the order it prefers them: Latin-1
// writes every letter of the GSM alphabet that Latin-1 has as one byte; IRA (ASCII) is the set
// every modem has.
inline const char *const Latin1Set = "8859-1";
inline const char *const IraSet = "IRA";

// Why a text-mode send may not be written (empty when it may): the number must be an optional
// "+" and 3 to 20 digits; the text may hold no control character other than CR and LF (each
// character goes out as one byte, and Ctrl-Z or ESC would end the message early and run the rest
// as commands), no character the modem's character set lacks (Latin-1: above 255; IRA: above
// 127) and no character the GSM alphabet of a text-mode SMS lacks, which the modem would send
// garbled; only message type 0 can be sent in text mode.
QString TextSendRefusal(const QString &text, const QString &number, int coding,
                        const QString &characterSet = QString::fromLatin1(Latin1Set));

} // namespace vexa::modem
