#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One SMS the remote request service asks for.
struct SMSRequest
{
    QString number; // with its leading "+"
    QString message;
};

// The service's reply as text: up to its first zero byte, read as UTF-8 when it is valid UTF-8,
// else as Windows-1252 (the code page of the service's older installs).
QString DecodeSMSRequestReply(const QByteArray &reply);

// The records of a reply, "number;message~" each, in order. The first ";" of a record splits it
// (later ones belong to the message); text after the last "~" is no record; an empty record or
// one without ";" is skipped. The number gets a leading "+" unless it has one.
std::vector<SMSRequest> ParseSMSRequests(const QString &reply);
// Whether a request's number is one the scanner sends to: "+" and 3 to 20 digits, nothing else.
bool IsSMSRequestNumber(const QString &number);
