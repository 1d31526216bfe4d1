/*
 * Builds SMS-DELIVER PDUs for the simulated modem to hand a terminal, and decodes the PDUs a
 * terminal submits, through libgammu. EncodeDeliver splits the message with SplitIntoParts, has
 * libgammu encode each part into its own frame layout, then copies the fields out in air-interface
 * order and hex-encodes them. Decode checks the hex, checks the octet layout with WellFormed
 * before libgammu parses it, and reads the header fields libgammu does not return from the raw
 * octets. Every libgammu call runs under one process-wide mutex.
 */
#include "smspdu.h"

#include "platform/clock.h"

#include <QTimeZone>
#include <cstring>
#include <gammu.h>
#include <memory>
#include <mutex>

namespace vexa::modemsim {

namespace {

// libgammu keeps text as UCS-2 big-endian pairs ended by a zero pair.
void ToGammu(const QString &text, unsigned char *out, size_t capacity)
{
    // Stops once fewer than 4 bytes remain, so the zero pair always fits; capacity must be at
    // least 2. Example: capacity 10 takes 4 characters and ends with zeros at 8 and 9.
    size_t at = 0;
    for (QChar c : text) {
        if (at + 4 > capacity)
            break;
        out[at++] = uchar(c.unicode() >> 8);
        out[at++] = uchar(c.unicode() & 0xff);
    }
    out[at] = out[at + 1] = 0;
}

QString FromGammu(const unsigned char *text, size_t capacity)
{
    QString result;
    // Reads pairs until a zero pair or the end of the buffer, whichever comes first.
    for (size_t at = 0; at + 1 < capacity && (text[at] || text[at + 1]); at += 2)
        result.append(QChar(char16_t((text[at] << 8) | text[at + 1])));
    return result;
}

GSM_DateTime ToGammu(const QDateTime &time)
{
    GSM_DateTime out{};
    out.Year = time.date().year();
    out.Month = time.date().month();
    out.Day = time.date().day();
    out.Hour = time.time().hour();
    out.Minute = time.time().minute();
    out.Second = time.time().second();
    // The offset from UTC, in seconds.
    out.Timezone = time.offsetFromUtc();
    return out;
}

QDateTime FromGammu(const GSM_DateTime &time)
{
    return QDateTime(QDate(time.Year, time.Month, time.Day),
                     QTime(time.Hour, time.Minute, time.Second), QTimeZone(time.Timezone));
}

Coding FromGammu(GSM_Coding_Type coding)
{
    switch (coding) {
    case SMS_Coding_Unicode_No_Compression:
    case SMS_Coding_Unicode_Compression:
        return Coding::Ucs2;
    case SMS_Coding_8bit:
        return Coding::Data8;
    default:
        // Every other coding, compressed 7-bit included, is reported as GSM 7-bit.
        return Coding::Gsm7;
    }
}

// The parts as libgammu splits them: 7-bit and UCS-2 through its multi-part encoder, 8-bit
// data by hand in 134-byte pieces, as it has no text form for them.
bool SplitIntoParts(const IncomingSms &sms, GSM_MultiSMSMessage &parts)
{
    if (sms.coding == Coding::Data8) {
        // 134 leaves 6 octets of each 140 for the concatenation header. Example: 300 characters
        // concatenated make 3 parts of 134, 134 and 32; the same text unconcatenated is refused,
        // as is any character above 0xff.
        const int partSize = sms.concatenated && sms.text.size() > 140 ? 134 : 140;
        const int count = std::max<int>(1, (sms.text.size() + partSize - 1) / partSize);
        if (count > GSM_MAX_MULTI_SMS || (count > 1 && !sms.concatenated))
            return false;
        parts.Number = count;
        for (int i = 0; i < count; ++i) {
            GSM_SMSMessage &part = parts.SMS[i];
            GSM_SetDefaultReceivedSMSData(&part);
            part.Coding = SMS_Coding_8bit;
            const QString piece = sms.text.mid(i * partSize, partSize);
            for (int c = 0; c < piece.size(); ++c) {
                if (piece[c].unicode() > 0xff)
                    return false;
                part.Text[c] = uchar(piece[c].unicode());
            }
            part.Length = int(piece.size());
            part.UDH.Type = count > 1 ? UDH_ConcatenatedMessages : UDH_NoUDH;
            part.UDH.AllParts = count;
            part.UDH.PartNumber = i + 1;
        }
        return true;
    }
    // 2n+4 bytes for n characters: ToGammu's 4-byte check then admits all n with the zero pair
    // after them.
    auto buffer = std::make_unique<unsigned char[]>(size_t(sms.text.size() + 1) * 2 + 2);
    ToGammu(sms.text, buffer.get(), size_t(sms.text.size() + 1) * 2 + 2);
    GSM_MultiPartSMSInfo info;
    GSM_ClearMultiPartSMSInfo(&info);
    info.EntriesNum = 1;
    info.UnicodeCoding = sms.coding == Coding::Ucs2;
    info.Class = -1;
    info.Entries[0].ID = sms.concatenated ? SMS_ConcatenatedTextLong : SMS_Text;
    info.Entries[0].Buffer = buffer.get();
    if (GSM_EncodeMultiPartSMS(GSM_GetGlobalDebug(), &info, &parts) != ERR_NONE)
        return false;
    // A text that needed several parts is accepted only when concatenation was asked for.
    return parts.Number == 1 || sms.concatenated;
}

// libgammu trusts the length fields of a PDU (an address longer than 20 digits overruns its
// stack), so the layout of TS 23.040 is checked before it sees one.
bool WellFormed(const QByteArray &bytes)
{
    // Reads past the end give -1, so each field read below checks for a short PDU.
    const auto octet = [&bytes](int at) { return at < bytes.size() ? uchar(bytes[at]) : -1; };
    int at = 0;
    const int smscLength = octet(at);
    if (smscLength < 0 || smscLength > 11)
        return false;
    at += 1 + smscLength;
    const int firstOctet = octet(at++);
    if (firstOctet < 0)
        return false;
    const int type = firstOctet & 0x03;
    if (type != 0 && type != 1) // SMS-DELIVER or SMS-SUBMIT
        return false;
    if (type == 1)
        ++at; // TP-MR
    const int digits = octet(at);
    if (digits < 0 || digits > 20)
        return false;
    // Example: 11 digits take 6 octets, so the address field is 8 octets before TP-PID.
    at += 2 + (digits + 1) / 2 + 1; // length, type, digits, TP-PID
    const int dcs = octet(at++);
    if (dcs < 0)
        return false;
    if (type == 0)
        at += 7; // TP-SCTS
    else
        at += ((firstOctet >> 3) & 0x03) == 2 ? 1 : ((firstOctet >> 3) & 0x03) == 0 ? 0 : 7;
    const int userDataLength = octet(at++);
    if (userDataLength < 0)
        return false;
    const bool septets = GSM_GetMessageCoding(GSM_GetGlobalDebug(), char(dcs))
                         == SMS_Coding_Default_No_Compression;
    if (userDataLength > (septets ? 160 : 140))
        return false;
    // Septet lengths are packed: 160 septets fill 140 octets.
    const int userDataOctets = septets ? (userDataLength * 7 + 7) / 8 : userDataLength;
    // The user data must end exactly at the last octet.
    if (at + userDataOctets != bytes.size())
        return false;
    // With the header-present bit set, the header's length octet plus the header must fit in the
    // user data.
    return !(firstOctet & 0x40) || (userDataOctets > 0 && octet(at) + 1 <= userDataOctets);
}

// libgammu converts text through buffers of its own (its Unicode decoder keeps wctomb's output
// in a static one), so two simulated modems in one process take turns with it.
std::mutex &GammuLock()
{
    // Initialised once, on first use, by the language's thread-safe static initialisation.
    static std::mutex lock;
    return lock;
}

} // namespace

QList<QByteArray> SmsPdu::EncodeDeliver(const IncomingSms &sms, const QString &smsc,
                                        int concatReference)
{
    // Held for the whole encoding, SplitIntoParts included.
    std::lock_guard gammu(GammuLock());
    auto parts = std::make_unique<GSM_MultiSMSMessage>();
    // Zeroed so fields that neither SplitIntoParts nor libgammu sets start at zero.
    std::memset(parts.get(), 0, sizeof(GSM_MultiSMSMessage));
    if (!SplitIntoParts(sms, *parts))
        return {};
    const QDateTime time = sms.time.isValid() ? sms.time : platform::Clock::Now();
    const GSM_SMSMessageLayout &layout = PHONE_SMSDeliver;
    QList<QByteArray> pdus;
    for (int i = 0; i < parts->Number; ++i) {
        GSM_SMSMessage &part = parts->SMS[i];
        part.PDU = SMS_Deliver;
        part.Class = -1;
        part.ReplyViaSameSMSC = false;
        ToGammu(sms.sender, part.Number, sizeof part.Number);
        ToGammu(smsc, part.SMSC.Number, sizeof part.SMSC.Number);
        part.DateTime = ToGammu(time);
        if (part.UDH.Type == UDH_ConcatenatedMessages) {
            // Only the low 8 bits are used: an 8-bit concatenation reference.
            part.UDH.ID8bit = concatReference & 0xff;
            GSM_EncodeUDHHeader(GSM_GetGlobalDebug(), &part.UDH);
        }
        unsigned char frame[1000] = {};
        int length = 0;
        if (GSM_EncodeSMSFrame(GSM_GetGlobalDebug(), &part, frame, layout, &length, TRUE)
            != ERR_NONE)
            return {};
        // The frame follows libgammu's own layout; the air-interface order is rebuilt from it.
        QByteArray pdu;
        // The SMSC field: its length octet and that many octets after it.
        pdu.append(reinterpret_cast<const char *>(frame + layout.SMSCNumber),
                   frame[layout.SMSCNumber] + 1);
        // TP-MMS set: no more messages waiting, as service centres send it.
        pdu.append(char(frame[layout.firstbyte] | 0x04));
        pdu.append(reinterpret_cast<const char *>(frame + layout.Number),
                   (frame[layout.Number] + 1) / 2 + 2);
        pdu.append(char(frame[layout.TPPID]));
        pdu.append(char(frame[layout.TPDCS]));
        // libgammu writes a zero time zone; the last octet carries the offset in quarter hours,
        // as swapped BCD digits with the sign in bit 3.
        QByteArray stamp(reinterpret_cast<const char *>(frame + layout.DateTime), 7);
        // Example: +02:00 is 7200s, 8 quarters, giving 0x80; -05:30 is 22 quarters, 0x22 with the
        // sign bit, 0x2A.
        const int quarters = std::abs(time.offsetFromUtc()) / 900;
        stamp[6] = char(((quarters % 10) << 4) | (quarters / 10)
                        | (time.offsetFromUtc() < 0 ? 0x08 : 0));
        pdu.append(stamp);
        pdu.append(char(frame[layout.TPUDL]));
        // The user data length octet, then the rest of the frame up to libgammu's encoded length.
        pdu.append(reinterpret_cast<const char *>(frame + layout.Text), length - layout.Text);
        pdus.append(pdu.toHex().toUpper());
    }
    return pdus;
}

std::optional<DecodedPdu> SmsPdu::Decode(const QByteArray &hex)
{
    // An even hex string of at most 2000 characters, 1000 octets; each character is checked first,
    // as fromHex skips any that are not hex.
    if (hex.isEmpty() || hex.size() % 2 != 0 || hex.size() > 2000)
        return std::nullopt;
    for (char c : hex)
        if (!std::isxdigit(uchar(c)))
            return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(hex);
    // Taken before WellFormed, which also calls into libgammu.
    std::lock_guard gammu(GammuLock());
    if (!WellFormed(bytes))
        return std::nullopt;
    auto sms = std::make_unique<GSM_SMSMessage>();
    std::memset(sms.get(), 0, sizeof(GSM_SMSMessage));
    size_t end = 0;
    if (GSM_DecodePDUFrame(GSM_GetGlobalDebug(), sms.get(),
                           reinterpret_cast<const unsigned char *>(bytes.constData()),
                           size_t(bytes.size()), &end, TRUE)
        != ERR_NONE)
        return std::nullopt;
    if (sms->PDU != SMS_Deliver && sms->PDU != SMS_Submit)
        return std::nullopt;

    DecodedPdu out;
    out.submit = sms->PDU == SMS_Submit;
    out.number = FromGammu(sms->Number, sizeof sms->Number);
    out.smsc = FromGammu(sms->SMSC.Number, sizeof sms->SMSC.Number);
    out.coding = FromGammu(sms->Coding);
    if (out.coding == Coding::Data8) {
        // 8-bit data: each octet becomes one character 0 to 255, bounded by both the decoded
        // length and the buffer.
        for (int i = 0; i < sms->Length && i < int(sizeof sms->Text); ++i)
            out.text.append(QChar(char16_t(sms->Text[i])));
    } else {
        out.text = FromGammu(sms->Text, sizeof sms->Text);
    }
    if (!out.submit)
        out.time = FromGammu(sms->DateTime);
    if (sms->UDH.Type == UDH_ConcatenatedMessages
        || sms->UDH.Type == UDH_ConcatenatedMessages16bit) {
        out.concatReference
            = sms->UDH.Type == UDH_ConcatenatedMessages ? sms->UDH.ID8bit : sms->UDH.ID16bit;
        out.concatTotal = sms->UDH.AllParts;
        out.concatSequence = sms->UDH.PartNumber;
    }
    // The header fields libgammu keeps to itself are read from the octets.
    const int smscOctets = uchar(bytes[0]) + 1;
    // The PDU's length without its SMSC field, as an AT+CMGS command in PDU mode states it.
    out.tpduLength = int(bytes.size()) - smscOctets;
    if (out.tpduLength < 4)
        return std::nullopt;
    out.firstOctet = uchar(bytes[smscOctets]);
    // A SUBMIT has TP-MR between the first octet and the address.
    const int addressAt = smscOctets + (out.submit ? 2 : 1);
    const int addressDigits = uchar(bytes[addressAt]);
    const int afterAddress = addressAt + 2 + (addressDigits + 1) / 2;
    // Makes sure the TP-PID and TP-DCS octets read below lie inside the PDU.
    if (afterAddress + 2 >= bytes.size())
        return std::nullopt;
    out.numberType = uchar(bytes[addressAt + 1]);
    out.protocolId = uchar(bytes[afterAddress]);
    out.dataCodingScheme = uchar(bytes[afterAddress + 1]);
    // libgammu's decoded length: characters or octets, not the raw TP-UDL octet.
    out.userDataLength = sms->Length;
    return out;
}

} // namespace vexa::modemsim
