#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace vexa::modemsim {

// The three codings of 3GPP TS 23.038 that the system sends and receives.
enum class Coding
{
    Gsm7,
    Data8,
    Ucs2
};

// An SMS arriving from the network.
struct IncomingSms
{
    QString sender;
    QString text; // for Data8 each character is one byte (0 to 255)
    Coding coding = Coding::Gsm7;
    QDateTime time; // the service centre's time stamp; invalid means the process clock's now
    // Split into parts with a concatenation header when longer than one SMS.
    bool concatenated = false;
};

// One SMS the modem was asked to send (+CMGS), accepted or not.
struct SentSms
{
    QString number;
    QString text;
    Coding coding = Coding::Gsm7;
    bool pduMode = true;
    QByteArray pdu;            // the hexadecimal PDU as received (PDU mode)
    bool accepted = false;     // answered +CMGS (else a +CMS ERROR)
    int messageReference = -1; // the <mr> answered
    int cmsError = 0;          // the error answered when refused
    QByteArray refusal;        // the final line it was refused with, when a test asked for one
    // The concatenation header of a part of a longer message; 0 when there is none.
    int concatReference = 0;
    int concatTotal = 0;
    int concatSequence = 0;
};

// An SMS-DELIVER or SMS-SUBMIT PDU as read back.
struct DecodedPdu
{
    bool submit = false; // else a deliver
    QString number;      // originator of a deliver, destination of a submit
    int numberType = 129;
    QString text;
    Coding coding = Coding::Gsm7;
    QDateTime time; // a deliver's service-centre time stamp
    int firstOctet = 0;
    int protocolId = 0;
    int dataCodingScheme = 0;
    int userDataLength = 0;
    int concatReference = 0;
    int concatTotal = 0;
    int concatSequence = 0;
    int tpduLength = 0; // octets after the service-centre address
    QString smsc;
};

} // namespace vexa::modemsim
