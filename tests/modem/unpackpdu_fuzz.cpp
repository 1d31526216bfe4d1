// The SMS-DELIVER decoder reads lines that come from the network through a modem: no input may
// crash it or make it read outside the PDU.
#include "modem/codec/pduunpacker.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CPDUUnpacker unpacker([](int, const QString &text) { (void)text.size(); }, true);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString text;
    QString sender;
    QDateTime received;
    // As the modem's text, so the hexadecimal reader meets every character; then as octets in
    // hexadecimal, so every field and header length is reached.
    for (const QString &pdu : {QString::fromLatin1(input), QString::fromLatin1(input.toHex())}) {
        unpacker.UnpackPDU(pdu, text, sender, received);
        // User data is at most 255 septets; an address at most 255 semi-octets.
        if (text.size() > 255 || sender.size() > 256 || !received.isValid())
            std::abort();
    }
    return 0;
}
