#pragma once

#include <QStringView>
#include <array>

// The GSM 7-bit default alphabet and its extension table (3GPP TS 23.038): the one table that the
// SMS encoder and every decoder map through.
namespace vexa::smscodec {

constexpr quint8 GsmEscape = 0x1B;
constexpr int GsmExtensionCount = 10;

// The character of a base-table code (0 to 127); 0 for the escape, which has none.
char16_t GsmBaseChar(quint8 code);

// The character of a code that follows an escape; 0 where the extension table has none.
char16_t GsmExtensionChar(quint8 code);

// The ten extension codes in ascending order.
const std::array<quint8, GsmExtensionCount> &GsmExtensionCodes();

// Character to GSM code: the base code (0 to 127, never 27), 0x1B00 plus the extension code for a
// character of the extension table, or -1 for a character the alphabet lacks.
class GsmReverseMap
{
public:
    GsmReverseMap() { Clear(); }
    void Build(); // empties the map and fills it from the table
    void Clear();
    int CodeOf(char16_t c) const
    {
        if (c < m_latin1.size())
            return m_latin1[c];
        return OtherCodeOf(c);
    }
    int Size() const { return m_size; }

private:
    int OtherCodeOf(char16_t c) const;

    std::array<qint16, 256> m_latin1{};
    struct Entry
    {
        char16_t character;
        quint16 code;
    };
    std::array<Entry, 16> m_others{}; // the Greek capitals and the euro sign
    int m_otherCount = 0;
    int m_size = 0;
};

// Septets a text takes in the default alphabet: two for a character of the extension table, one
// for every other; -1 when a character is outside the alphabet.
int GsmSeptetCount(QStringView text);

// Septets of one character: 1, 2 for the extension table, 0 when the alphabet lacks it.
int GsmSeptetsOf(char16_t c);

} // namespace vexa::smscodec
