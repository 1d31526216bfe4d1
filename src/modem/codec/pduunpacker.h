#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <vector>

// Reads one received SMS-DELIVER PDU (3GPP TS 23.040), as a modem reports it in hexadecimal text
// after +CMT: or +CMGL:, into the sender, the time stamp and the text. Every PDU-mode decoder owns
// one and calls it under its own lock; it is not re-entrant. Parts of a concatenated message are
// each decoded on their own: the user-data header is skipped, never reassembled.
class CPDUUnpacker
{
public:
    // Where the log lines go: (level, text). The text is the composed line, never a format.
    using LogSink = std::function<void(int level, const QString &text)>;
    enum LogLevel
    {
        Note = 1
    };

    // detailedLog adds the lines one modem family's decoder writes: the kind of message after the
    // first octet and the originating address as it stands.
    explicit CPDUUnpacker(LogSink log = {}, bool detailedLog = false);

    // Empties both alphabet maps and fills them again.
    void BuildGSMAlphabet();

    // Never fails: a damaged or short PDU gives shorter or empty fields. The hexadecimal text ends
    // at its first character that is not a hexadecimal digit. A time stamp with any field out of
    // range gives the current time.
    void UnpackPDU(const QString &pdu, QString &text, QString &sender, QDateTime &received);

private:
    enum class Coding
    {
        Default7Bit,
        EightBit,
        Ucs2
    };
    static Coding CodingOf(quint8 dcs);

    int At(int index) const;                   // the octet, or 0 past the end
    const quint8 *OctetsFrom(int index) const; // the octets from there, or the end
    QString ReadAddress(int digitCount, quint8 type, int at) const;
    QDateTime ReadTimeStamp(int at) const;
    QString ReadText(Coding coding, bool hasHeader, int length, int at);
    QString MapSeptets(const quint8 *septets, int count) const;
    void Log(const QString &text) const;

    LogSink m_log;
    bool m_detailedLog;
    std::array<char16_t, 128> m_base{};      // GSM code to UTF-16
    std::array<char16_t, 128> m_extension{}; // code after an escape to UTF-16; 0 for none
    QByteArray m_octets;                     // the PDU as octets, reused between calls
    std::vector<quint8> m_septets;
};
