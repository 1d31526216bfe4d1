#pragma once

#include "smsrecords.h"

#include <QList>
#include <optional>

namespace vexa::modemsim {

// SMS PDUs (3GPP TS 23.040) made and read by libgammu, as hexadecimal text with the
// service-centre address in front, the form that +CMGS, +CMT, +CMGL and +CMGR carry.
class SmsPdu
{
public:
    // The SMS-DELIVER PDUs of one incoming SMS: one, or the parts of a concatenated message
    // that share the reference. Empty when the text does not fit (or a Data8 character is
    // above 255).
    static QList<QByteArray> EncodeDeliver(const IncomingSms &sms, const QString &smsc,
                                           int concatReference);
    // Reads an SMS-DELIVER or SMS-SUBMIT; nothing when the text is not a well-formed PDU.
    static std::optional<DecodedPdu> Decode(const QByteArray &hex);
};

} // namespace vexa::modemsim
