#pragma once

#include <QByteArray>
#include <QString>

namespace vexa::test {

// Re-frames an SMS-SUBMIT PDU (hexadecimal, as the encoder writes it, Ctrl-Z allowed at the end)
// as the SMS-DELIVER PDU the recipient's modem would report: no service centre, the destination
// as originator, the same protocol identifier, coding and user data, and the given time stamp
// (seven octets in hexadecimal). Empty when the SUBMIT PDU is malformed.
QString DeliverFromSubmit(const QByteArray &submitHex,
                          const QByteArray &timeStampHex = "62211281000000");

} // namespace vexa::test
