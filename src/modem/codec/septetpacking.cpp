/*
 * Packs septets low bit first: position p starts at bit 7p, and from a shift of 2 on its high bits
 * spill into the next octet.
 */
#include "septetpacking.h"

namespace vexa::smscodec {

void PackSeptets(const quint8 *septets, int count, int first, quint8 *out)
{
    for (int i = 0; i < count; ++i) {
        const int bit = (first + i) * 7;
        const int octet = bit / 8;
        const int shift = bit % 8;
        const unsigned value = septets[i] & 0x7F;
        out[octet] |= quint8(value << shift);
        if (shift > 1)
            out[octet + 1] |= quint8(value >> (8 - shift));
    }
}

} // namespace vexa::smscodec
