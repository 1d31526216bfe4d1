#pragma once

#include <QString>
#include <QtGlobal>

// A generated ("virtual") group: one contact per mobile number from FirstNumber to LastNumber.
class CVirtualUser
{
public:
    virtual ~CVirtualUser() = default;

    long GrpID = 0;
    QString Name; // prefix of the generated names
    quint64 FirstNumber = 0;
    quint64 LastNumber = 0;
};
