#pragma once

#include <QtGlobal>

// Septets in user data (3GPP TS 23.040): septet n occupies bits 7n to 7n+6 of the user data,
// counted from bit 0 of its first octet. A user-data header fills the first septets; the bits
// between its end and the next septet boundary are the fill bits.
namespace vexa::smscodec {

// Octets that the first `septets` septet positions of user data occupy.
constexpr int SeptetOctets(int septets)
{
    return (septets * 7 + 7) / 8;
}

// Septet positions that a header of `octets` octets (its length octet included) occupies,
// fill bits included.
constexpr int HeaderSeptets(int octets)
{
    return (octets * 8 + 6) / 7;
}

// ORs `count` septets into `out` from septet position `first` on. `out` must be zeroed and hold
// SeptetOctets(first + count) octets.
void PackSeptets(const quint8 *septets, int count, int first, quint8 *out);

// The septet at position `index` of `size` octets; -1 when its bits run past the end.
inline int SeptetAt(const quint8 *octets, int size, int index)
{
    const int bit = index * 7;
    const int octet = bit / 8;
    const int shift = bit % 8;
    if (octet >= size || (shift > 1 && octet + 1 >= size))
        return -1;
    unsigned value = octets[octet] >> shift;
    if (shift > 1)
        value |= unsigned(octets[octet + 1]) << (8 - shift);
    return int(value & 0x7F);
}

} // namespace vexa::smscodec
