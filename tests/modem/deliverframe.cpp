#include "deliverframe.h"

namespace vexa::test {

QString DeliverFromSubmit(const QByteArray &submitHex, const QByteArray &timeStampHex)
{
    QByteArray hex = submitHex;
    if (hex.endsWith('\x1A'))
        hex.chop(1);
    const QByteArray submit = QByteArray::fromHex(hex);
    if (submit.size() < 8 || submit[0] != 0)
        return {};
    const auto octet = [&](int i) { return quint8(submit[i]); };
    const quint8 firstOctet = octet(1);
    const int addressEnd = 5 + (octet(3) + 1) / 2;
    const bool validity = (firstOctet & 0x18) == 0x10;
    const int userDataAt = addressEnd + 2 + (validity ? 1 : 0);
    if (userDataAt >= submit.size())
        return {};

    QByteArray deliver;
    deliver.append('\0');                             // no service centre
    deliver.append(char(0x04 | (firstOctet & 0x40))); // SMS-DELIVER, no more messages, UDHI
    deliver.append(submit.mid(3, addressEnd - 3));    // the address, length and type included
    deliver.append(submit.mid(addressEnd, 2));        // protocol identifier, coding
    deliver.append(QByteArray::fromHex(timeStampHex));
    deliver.append(submit.mid(userDataAt)); // length and user data
    return QString::fromLatin1(deliver.toHex().toUpper());
}

} // namespace vexa::test
