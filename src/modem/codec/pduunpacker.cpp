/*
 * Decodes one received SMS-DELIVER PDU from hexadecimal text. UnpackPDU turns the text into
 * m_octets, then walks a cursor over the service-centre address, first octet, originating address,
 * protocol identifier, coding, time stamp and user-data length. It hands the address, the stamp
 * and the text to ReadAddress, ReadTimeStamp and ReadText. Reads stay inside m_octets: At and
 * OctetsFrom give 0 or the end past the last octet, and the text readers stop at the octets
 * available. Septets become characters through MapSeptets and the two tables BuildGSMAlphabet
 * fills.
 */
#include "pduunpacker.h"

#include "gsmalphabet.h"
#include "platform/clock.h"
#include "septetpacking.h"

#include <algorithm>

using namespace vexa::smscodec;

namespace {

constexpr quint8 FlagUserDataHeader = 0x40;
constexpr int TypeOfNumberInternational = 1;
constexpr int TypeOfNumberAlphanumeric = 5;
constexpr int TimeStampOctets = 7;

int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any other character gives -1, which ends the hexadecimal conversion.
    return -1;
}

// A semi-octet of an address: 0 to 9, then "*", "#", "a", "b", "c"; the filler F gives nothing.
QChar AddressDigit(int value)
{
    static constexpr char Digits[] = "0123456789*#abc";
    return value < 15 ? QLatin1Char(Digits[value]) : QChar();
}

} // namespace

CPDUUnpacker::CPDUUnpacker(LogSink log, bool detailedLog)
    : m_log(std::move(log)), m_detailedLog(detailedLog)
{
    m_octets.reserve(5000);
    m_septets.reserve(5000);
    BuildGSMAlphabet();
}

void CPDUUnpacker::BuildGSMAlphabet()
{
    // Codes left unset stay 0, which MapSeptets reads as no extension character.
    m_base.fill(0);
    m_extension.fill(0);
    for (quint8 code = 0; code < m_base.size(); ++code)
        m_base[code] = GsmBaseChar(code);
    for (const quint8 code : GsmExtensionCodes())
        m_extension[code] = GsmExtensionChar(code);
}

void CPDUUnpacker::Log(const QString &text) const
{
    if (m_log)
        m_log(Note, text);
}

int CPDUUnpacker::At(int index) const
{
    // A negative or too large index reads 0, so a length octet pointing past the end yields zeros.
    return index >= 0 && index < m_octets.size() ? quint8(m_octets[index]) : 0;
}

CPDUUnpacker::Coding CPDUUnpacker::CodingOf(quint8 dcs)
{
    // The high nibble picks the group: 0x08 is group 0 with alphabet bits 2, so UCS2; 0xF4 is
    // group F with bit 2 set, so 8-bit.
    const int group = dcs >> 4;
    if (group <= 0x7) { // general data coding, possibly marked for automatic deletion
        if (dcs & 0x20)
            return Coding::EightBit; // compressed: its length is in octets; kept as raw octets
        const int alphabet = (dcs >> 2) & 0x03;
        return alphabet == 1   ? Coding::EightBit
               : alphabet == 2 ? Coding::Ucs2
                               : Coding::Default7Bit; // reserved 3 reads as the default alphabet
    }
    if (group == 0xE) // message waiting indication, UCS2
        return Coding::Ucs2;
    if (group == 0xF) // data coding and message class
        return (dcs & 0x04) ? Coding::EightBit : Coding::Default7Bit;
    // Message waiting with the default alphabet; reserved groups read as the default alphabet.
    return Coding::Default7Bit;
}

void CPDUUnpacker::UnpackPDU(const QString &pdu, QString &text, QString &sender,
                             QDateTime &received)
{
    // Checked first so the line is not composed when there is no sink.
    if (m_log)
        Log(QStringLiteral("Unpacking PDU: ") + pdu);
    text.clear();
    sender.clear();

    // Sized for every character pair with an odd last character ignored, then cut to the pairs
    // actually converted.
    m_octets.resize(pdu.size() / 2);
    char *octet = m_octets.data();
    for (qsizetype i = 0; i + 1 < pdu.size(); i += 2) {
        const int high = HexValue(pdu[i].unicode());
        const int low = HexValue(pdu[i + 1].unicode());
        if (high < 0 || low < 0)
            break;
        *octet++ = char(high << 4 | low);
    }
    m_octets.truncate(octet - m_octets.constData());

    // The first octet gives the service-centre address length in octets after itself: 07 puts the
    // first octet at index 8.
    int at = 1 + At(0); // past the service-centre address
    const int firstOctet = At(at++);
    if (m_detailedLog) {
        Log(QString((firstOctet & FlagUserDataHeader)
                        ? QStringLiteral("Received Concat Msg, PDU Type: %1")
                        : QStringLiteral("Received Normal Msg, PDU Type: %1"))
                .arg(firstOctet));
    }

    const int digitCount = At(at++);
    const quint8 type = quint8(At(at++));
    // The length counts semi-octets: 11 digits take 6 octets.
    const int addressOctets = (digitCount + 1) / 2;
    if (m_detailedLog)
        Log(QStringLiteral("Unpacking PDU: ") + pdu.mid(2 * at, 2 * addressOctets));
    sender = ReadAddress(digitCount, type, at);
    at += addressOctets;

    at++; // protocol identifier
    const Coding coding = CodingOf(quint8(At(at++)));
    received = ReadTimeStamp(at);
    at += TimeStampOctets;
    const int length = At(at++);
    // Bit 6 of the first octet says the user data begins with a header.
    text = ReadText(coding, firstOctet & FlagUserDataHeader, length, at);

    if (m_log)
        Log(QStringLiteral("Complete unpacking PDU: %1, from %2").arg(text, sender));
}

const quint8 *CPDUUnpacker::OctetsFrom(int index) const
{
    // Clamped so a cursor past the end yields the end pointer, never one beyond.
    return reinterpret_cast<const quint8 *>(m_octets.constData())
           + std::clamp<qsizetype>(index, 0, m_octets.size());
}

QString CPDUUnpacker::ReadAddress(int digitCount, quint8 type, int at) const
{
    // Octets of the address that the PDU really holds; SeptetAt and the digit loop stop there.
    const int available = std::clamp(int(m_octets.size()) - at, 0, (digitCount + 1) / 2);
    const int typeOfNumber = (type >> 4) & 0x07;
    if (typeOfNumber == TypeOfNumberAlphanumeric) {
        // Packed 7-bit text; the length counts the semi-octets that carry it.
        std::array<quint8, 160> septets{};
        // The length counts semi-octets of packed text: 14 give 56 bits, 8 septets.
        const int count = std::min<int>(digitCount * 4 / 7, septets.size());
        int read = 0;
        for (; read < count; ++read) {
            const int septet = SeptetAt(OctetsFrom(at), available, read);
            if (septet < 0)
                break;
            septets[read] = quint8(septet);
        }
        return MapSeptets(septets.data(), read);
    }

    QString number;
    if (typeOfNumber == TypeOfNumberInternational)
        number += QLatin1Char('+');
    // Even positions read the low nibble, odd ones the high; the F filler gives a null character
    // and is left out.
    for (int i = 0; i < digitCount && i / 2 < available; ++i) {
        const int octet = At(at + i / 2);
        const QChar digit = AddressDigit((i % 2) ? octet >> 4 : octet & 0x0F);
        if (!digit.isNull())
            number += digit;
    }
    return number;
}

QDateTime CPDUUnpacker::ReadTimeStamp(int at) const
{
    std::array<int, 6> fields{}; // year, month, day, hour, minute, second
    // All seven octets must be present, though only six fields are read; the seventh, the time
    // zone, is not used.
    bool valid = at + TimeStampOctets <= m_octets.size();
    for (int i = 0; valid && i < 6; ++i) {
        const int octet = At(at + i);
        const int tens = octet & 0x0F; // semi-octets swapped: the low nibble is the tens digit
        const int units = octet >> 4;
        valid = tens <= 9 && units <= 9;
        // Octet 0x32 gives tens 2 and units 3, so 23.
        fields[i] = tens * 10 + units;
    }
    if (valid) {
        // Two-digit years count from 2000; QDate and QTime reject fields such as month 13 or hour
        // 25.
        const QDate date(2000 + fields[0], fields[1], fields[2]);
        const QTime time(fields[3], fields[4], fields[5]);
        if (date.isValid() && time.isValid()) {
            const QDateTime stamp(date, time);
            if (stamp.isValid())
                return stamp;
        }
    }
    return vexa::platform::Clock::Now();
}

QString CPDUUnpacker::ReadText(Coding coding, bool hasHeader, int length, int at)
{
    const int available = std::max(0, int(m_octets.size()) - at);
    const quint8 *data = OctetsFrom(at);
    // The header length octet plus the header: a length of 5 gives 6 octets.
    const int headerOctets = hasHeader ? 1 + At(at) : 0;

    if (coding == Coding::Default7Bit) {
        m_septets.clear();
        // The length counts septets, header positions included; 6 header octets skip 7 positions,
        // fill bit and all.
        for (int index = HeaderSeptets(headerOctets); index < length; ++index) {
            const int septet = SeptetAt(data, available, index);
            if (septet < 0)
                break;
            m_septets.push_back(quint8(septet));
        }
        return MapSeptets(m_septets.data(), int(m_septets.size()));
    }

    // For 8-bit and UCS2 the length counts octets, header included, cut to what the PDU holds.
    const int end = std::min(length, available);
    QString text;
    if (coding == Coding::EightBit) {
        text.resize(std::max(0, end - headerOctets));
        QChar *out = text.data();
        for (int i = headerOctets; i < end; ++i)
            *out++ = QChar(data[i]);
    } else {
        // Big-endian pairs; an odd last octet is dropped.
        text.resize(std::max(0, (end - headerOctets) / 2));
        QChar *out = text.data();
        for (int i = headerOctets; i + 1 < end; i += 2)
            *out++ = QChar(char16_t(data[i] << 8 | data[i + 1]));
    }
    return text;
}

QString CPDUUnpacker::MapSeptets(const quint8 *septets, int count) const
{
    // Each septet gives at most one character and an escape pair gives one for two, hence the cut
    // at the end.
    QString text(count, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < count; ++i) {
        if (septets[i] != GsmEscape) {
            *out++ = QChar(m_base[septets[i]]);
            continue;
        }
        if (i + 1 == count)
            break; // a lone final escape has no character
        // A code without an extension character shows as its base character; a second escape,
        // reserved for a further table, shows as a space.
        const quint8 code = septets[++i];
        char16_t c = m_extension[code];
        if (c == 0)
            c = m_base[code] ? m_base[code] : u' ';
        *out++ = QChar(c);
    }
    text.truncate(out - text.constData());
    return text;
}
