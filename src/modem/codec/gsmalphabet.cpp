/*
 * Holds the GSM default alphabet as a table indexed by code, plus the pairs of the extension
 * table. From them it builds a reverse map from character to code, once, and the septet counts use
 * it. Characters below 256 are found by index, and the few above by a short linear scan.
 */
#include "gsmalphabet.h"

namespace vexa::smscodec {

namespace {

// clang-format off
constexpr std::array<char16_t, 128> BaseTable = {
    u'@',    u'\u00A3', u'$',     u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n',  u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5',
    u'\u0394', u'_',    u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', 0,      u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ',    u'!',     u'"',     u'#',      u'\u00A4', u'%',      u'&',      u'\'',
    u'(',    u')',     u'*',     u'+',      u',',      u'-',      u'.',      u'/',
    u'0',    u'1',     u'2',     u'3',      u'4',      u'5',      u'6',      u'7',
    u'8',    u'9',     u':',     u';',      u'<',      u'=',      u'>',      u'?',
    u'\u00A1', u'A',   u'B',     u'C',      u'D',      u'E',      u'F',      u'G',
    u'H',    u'I',     u'J',     u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',    u'Q',     u'R',     u'S',      u'T',      u'U',      u'V',      u'W',
    u'X',    u'Y',     u'Z',     u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a',   u'b',     u'c',      u'd',      u'e',      u'f',      u'g',
    u'h',    u'i',     u'j',     u'k',      u'l',      u'm',      u'n',      u'o',
    u'p',    u'q',     u'r',     u's',      u't',      u'u',      u'v',      u'w',
    u'x',    u'y',     u'z',     u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};
// clang-format on

constexpr std::array<quint8, GsmExtensionCount> ExtensionCodes
    = {0x0A, 0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40, 0x65};
// Kept in step with ExtensionCodes: the i-th code maps to the i-th character.
constexpr std::array<char16_t, GsmExtensionCount> ExtensionChars
    = {u'\f', u'^', u'{', u'}', u'\\', u'[', u'~', u']', u'|', u'\u20AC'};

const GsmReverseMap &SharedReverseMap()
{
    // Built once, on first use; a function-local static is initialised only once even when the
    // first calls race.
    static const GsmReverseMap map = [] {
        GsmReverseMap built;
        built.Build();
        return built;
    }();
    return map;
}

} // namespace

char16_t GsmBaseChar(quint8 code)
{
    // Codes of 128 and above give 0, as the escape itself does.
    return code < BaseTable.size() ? BaseTable[code] : 0;
}

char16_t GsmExtensionChar(quint8 code)
{
    for (int i = 0; i < GsmExtensionCount; ++i) {
        if (ExtensionCodes[i] == code)
            return ExtensionChars[i];
    }
    return 0;
}

const std::array<quint8, GsmExtensionCount> &GsmExtensionCodes()
{
    return ExtensionCodes;
}

void GsmReverseMap::Clear()
{
    m_latin1.fill(-1);
    m_otherCount = 0;
    m_size = 0;
}

void GsmReverseMap::Build()
{
    Clear();
    auto add = [this](char16_t c, quint16 code) {
        if (c < m_latin1.size())
            m_latin1[c] = static_cast<qint16>(code);
        else
            m_others[m_otherCount++] = {c, code};
        ++m_size;
    };
    for (quint16 code = 0; code < BaseTable.size(); ++code) {
        // The escape's entry is 0, so adding it would map character 0 to code 27.
        if (code != GsmEscape)
            add(BaseTable[code], code);
    }
    for (int i = 0; i < GsmExtensionCount; ++i)
        add(ExtensionChars[i], quint16(GsmEscape << 8 | ExtensionCodes[i]));
}

int GsmReverseMap::OtherCodeOf(char16_t c) const
{
    for (int i = 0; i < m_otherCount; ++i) {
        if (m_others[i].character == c)
            return m_others[i].code;
    }
    return -1;
}

int GsmSeptetsOf(char16_t c)
{
    const int code = SharedReverseMap().CodeOf(c);
    // Base codes are at most 127 and extension codes at least 0x1B00, so a code above 0xFF takes
    // two septets.
    return code < 0 ? 0 : (code > 0xFF ? 2 : 1);
}

int GsmSeptetCount(QStringView text)
{
    int count = 0;
    for (const QChar c : text) {
        const int septets = GsmSeptetsOf(c.unicode());
        // One missing character makes the whole count -1. "a€" gives 1 + 2 = 3, and an empty text
        // gives 0.
        if (septets == 0)
            return -1;
        count += septets;
    }
    return count;
}

} // namespace vexa::smscodec
