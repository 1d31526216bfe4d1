/*
 * Encodes one outgoing message part as an SMS-SUBMIT PDU and wraps it in an AT+CMGS command. Both
 * public builders empty their outputs, then call BuildPDU. BuildPDU appends octets through Put
 * into m_octets, with m_octetCount as the write cursor, and lets PutAddress and PutUserData write
 * the destination and the user data. It then turns the octets into uppercase hexadecimal text in
 * m_pdu. Whether a validity period is written is asked at each build from a function pointer that
 * all instances share.
 */
#include "packsmscommand.h"

#include "septetpacking.h"

#include <atomic>

using namespace vexa::smscodec;

namespace {

// Shared by every instance; the release store and acquire load let a query installed on one thread
// be seen by each outbox thread.
std::atomic<CPackSMSCommand::ValidityPeriodQuery> g_validityPeriodQuery{nullptr};

constexpr quint8 FirstOctetSubmit = 0x01;
constexpr quint8 FlagValidityRelative = 0x10;
constexpr quint8 FlagUserDataHeader = 0x40;
constexpr quint8 TypeInternational = 0x91;
constexpr quint8 TypeUnknown = 0x81;
constexpr quint8 ValiditySevenDays = 0xAD;
constexpr int ConcatHeaderOctets = 6; // 05 00 03 reference total sequence
// 140 octets hold 1120 bits, which are 160 whole septets.
constexpr int MaxSeptets = CPackSMSCommand::MaxUserDataOctets * 8 / 7; // 160
constexpr char HexDigits[] = "0123456789ABCDEF";

bool HasValidityPeriod()
{
    const auto query = g_validityPeriodQuery.load(std::memory_order_acquire);
    return query && query();
}

} // namespace

CPackSMSCommand::CPackSMSCommand()
{
    for (QByteArray *buffer : {&m_command, &m_commandHead, &m_commandBody, &m_pdu})
        buffer->reserve(BufferSize);
    BuildGSMAlphabet();
}

void CPackSMSCommand::BuildGSMAlphabet()
{
    m_alphabet.Build();
}

void CPackSMSCommand::SetValidityPeriodQuery(ValidityPeriodQuery query)
{
    g_validityPeriodQuery.store(query, std::memory_order_release);
}

int CPackSMSCommand::GetSendCommand(const QString &text, const QString &number, char coding,
                                    int total, unsigned char reference, int sequence)
{
    // Emptied first so a failed build leaves an empty command beside the 0 result.
    m_command.truncate(0);
    const int length = BuildPDU(text, number, coding, total, reference, sequence);
    if (length == 0)
        return 0;
    // The length is BuildPDU's count, which leaves out the service-centre octet; Ctrl-Z then ends
    // the PDU text.
    m_command.append("AT+CMGS=").append(QByteArray::number(length)).append('\r');
    m_command.append(m_pdu).append('\x1A');
    return 1;
}

int CPackSMSCommand::GetSendCommandSplit(const QString &text, const QString &number, char coding,
                                         int total, unsigned char reference, int sequence)
{
    m_commandHead.truncate(0);
    m_commandBody.truncate(0);
    const int length = BuildPDU(text, number, coding, total, reference, sequence);
    if (length == 0)
        return 0;
    m_commandHead.append("AT+CMGS=").append(QByteArray::number(length)).append('\r');
    m_commandBody.append(m_pdu).append('\x1A');
    return 1;
}

int CPackSMSCommand::BuildPDU(const QString &text, const QString &number, char coding, int total,
                              unsigned char reference, int sequence)
{
    m_pdu.truncate(0);
    m_octetCount = 0;
    const bool header = total > 1;
    // Reference, total and sequence each go into one octet, so a total above 255 or a sequence
    // outside 1 to total is refused; a single part skips the check.
    if (header && (total > 255 || sequence < 1 || sequence > total))
        return 0;
    const bool validity = HasValidityPeriod();

    Put(0x00); // no service-centre address: the modem uses the SIM's
    // Message type SUBMIT plus the flags for a relative validity period and a user-data header;
    // with both, the octet is 0x51.
    Put(FirstOctetSubmit | (validity ? FlagValidityRelative : 0)
        | (header ? FlagUserDataHeader : 0));
    Put(0x00); // message reference, assigned by the modem
    if (!PutAddress(number))
        return 0;
    Put(0x00); // protocol identifier
    // Data coding scheme: any coding value other than 8-bit and UCS2 writes the default alphabet.
    Put(coding == EightBit ? 0x04 : coding == Ucs2 ? 0x08 : 0x00);
    if (validity)
        Put(ValiditySevenDays);
    if (!PutUserData(text, coding, total, reference, sequence))
        return 0;

    m_pdu.resize(2 * m_octetCount);
    char *hex = m_pdu.data();
    for (int i = 0; i < m_octetCount; ++i) {
        *hex++ = HexDigits[m_octets[i] >> 4];
        *hex++ = HexDigits[m_octets[i] & 0x0F];
    }
    // Minus one for the leading service-centre octet: 25 octets give AT+CMGS=24.
    return m_octetCount - 1;
}

bool CPackSMSCommand::PutAddress(const QString &number)
{
    const bool international = number.startsWith(QLatin1Char('+'));
    const QStringView digits = QStringView(number).mid(international ? 1 : 0);
    // The '+' is not counted: 3 to 20 digits must follow it.
    if (digits.size() < MinNumberDigits || digits.size() > MaxNumberDigits)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    Put(quint8(digits.size()));
    Put(international ? TypeInternational : TypeUnknown);
    // Two digits per octet, the first in the low nibble; an odd count pads with F, so "12345"
    // gives 21 43 F5.
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const quint8 low = quint8(digits[i].unicode() - '0');
        const quint8 high = i + 1 < digits.size() ? quint8(digits[i + 1].unicode() - '0') : 0x0F;
        Put(quint8(high << 4 | low));
    }
    return true;
}

bool CPackSMSCommand::PutUserData(const QString &text, char coding, int total,
                                  unsigned char reference, int sequence)
{
    const bool header = total > 1;
    // The user-data length octet is reserved here and written at the end, once its unit is known.
    const int lengthAt = m_octetCount;
    Put(0); // the user-data length, written below
    const int dataAt = m_octetCount;
    if (header) {
        for (quint8 octet : {quint8(0x05), quint8(0x00), quint8(0x03), quint8(reference),
                             quint8(total), quint8(sequence)})
            Put(octet);
    }

    int userDataLength = 0;
    if (coding == EightBit) {
        // Header octets count against the 140: with a header at most 134 characters fit.
        if (text.size() > MaxUserDataOctets - (m_octetCount - dataAt))
            return false;
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                return false;
            Put(quint8(c.unicode()));
        }
        userDataLength = m_octetCount - dataAt;
    } else if (coding == Ucs2) {
        // Two octets per UTF-16 unit: 70 units alone, 67 after a header.
        if (2 * text.size() > MaxUserDataOctets - (m_octetCount - dataAt))
            return false;
        for (const QChar c : text) {
            Put(quint8(c.unicode() >> 8));
            Put(quint8(c.unicode() & 0xFF));
        }
        userDataLength = m_octetCount - dataAt;
    } else {
        // The six header octets take seven septet positions (49 bits, one fill bit), so the text
        // starts at position 7.
        const int first = header ? HeaderSeptets(ConcatHeaderOctets) : 0;
        int count = 0;
        for (const QChar c : text) {
            const int code = m_alphabet.CodeOf(c.unicode());
            if (code < 0)
                return false;
            // An extension character needs the escape and its code, two septets; with a header 153
            // septet positions remain for text.
            if (first + count + (code > 0xFF ? 2 : 1) > MaxSeptets)
                return false;
            if (code > 0xFF)
                m_septets[count++] = GsmEscape;
            m_septets[count++] = quint8(code & 0x7F);
        }
        // For 7-bit the length counts septets, header positions included: a header and ten plain
        // characters give 17.
        userDataLength = first + count;
        const int octets = SeptetOctets(userDataLength);
        // PackSeptets ORs into its output, so the octets after the header are cleared of any
        // earlier build; the header octets before m_octetCount are kept.
        std::fill(m_octets.begin() + m_octetCount, m_octets.begin() + dataAt + octets, 0);
        PackSeptets(m_septets.data(), count, first, m_octets.data() + dataAt);
        m_octetCount = dataAt + octets;
    }
    m_octets[lengthAt] = quint8(userDataLength);
    return true;
}
