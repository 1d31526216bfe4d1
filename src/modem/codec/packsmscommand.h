#pragma once

#include "gsmalphabet.h"

#include <QByteArray>
#include <QString>
#include <array>

// Turns one message part for one recipient into the AT command that makes a modem in PDU mode send
// it: "AT+CMGS=<length>" CR, then the SMS-SUBMIT PDU as hexadecimal text and Ctrl-Z. One encoder
// per modem driver, used only by its outbox thread; it takes no lock.
class CPackSMSCommand
{
public:
    enum Coding : char
    {
        Default7Bit = 0,
        EightBit = 1,
        Ucs2 = 2
    };
    static constexpr int BufferSize = 5000;
    static constexpr int MaxNumberDigits = 20;
    static constexpr int MinNumberDigits = 3;
    static constexpr int MaxUserDataOctets = 140;

    CPackSMSCommand();
    virtual ~CPackSMSCommand() = default;

    // Empties the character-to-GSM-code map and fills it again (137 entries).
    void BuildGSMAlphabet();
    int AlphabetSize() const { return m_alphabet.Size(); }

    // Builds the PDU and the whole command. Returns 1 when built; 0 with an empty command when the
    // number is not an optional "+" and 3 to 20 digits, a 7-bit character is outside the alphabet,
    // an 8-bit character is above 255, the user data exceeds 140 octets, or the part's place in its
    // group (total up to 255, sequence 1 to total) cannot be written. coding: 1 8-bit data,
    // 2 UCS2, any other value the 7-bit default alphabet. A total above 1 adds a concatenation
    // header with the reference, the total and the sequence.
    int GetSendCommand(const QString &text, const QString &number, char coding, int total,
                       unsigned char reference, int sequence);
    // The same PDU and result; writes the command head ("AT+CMGS=<length>" CR) and the command
    // body (the PDU and Ctrl-Z) apart, for drivers that send them in two steps.
    int GetSendCommandSplit(const QString &text, const QString &number, char coding, int total,
                            unsigned char reference, int sequence);

    const QByteArray &GetCommand() const { return m_command; }
    const QByteArray &GetCommandHead() const { return m_commandHead; }
    const QByteArray &GetCommandBody() const { return m_commandBody; }

    // Whether PDUs carry the validity period (seven days): asked before every build. The external
    // interface manager installs a query that answers from its started flag and its HasVP setting;
    // nullptr (the default) means no validity period.
    using ValidityPeriodQuery = bool (*)();
    static void SetValidityPeriodQuery(ValidityPeriodQuery query);

private:
    // Writes the PDU's hexadecimal text into m_pdu and returns the octet count after the
    // service-centre octet, or 0 when the part cannot be built.
    int BuildPDU(const QString &text, const QString &number, char coding, int total,
                 unsigned char reference, int sequence);
    bool PutAddress(const QString &number);
    bool PutUserData(const QString &text, char coding, int total, unsigned char reference,
                     int sequence);
    void Put(quint8 octet) { m_octets[m_octetCount++] = octet; }

    QByteArray m_command;
    QByteArray m_commandHead;
    QByteArray m_commandBody;
    QByteArray m_pdu;
    std::array<quint8, 2 * MaxUserDataOctets> m_septets{};
    std::array<quint8, 40 + MaxUserDataOctets> m_octets{}; // the PDU as octets
    int m_octetCount = 0;
    vexa::smscodec::GsmReverseMap m_alphabet;
};
