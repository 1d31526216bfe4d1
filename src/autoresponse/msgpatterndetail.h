#pragma once

#include <QString>

// One message-pattern kind, a row of [PatternDetail]. The name selects the pattern class.
class CMsgPatternDetail
{
public:
    void Clear() { *this = CMsgPatternDetail(); }

    long MsgPatternID = 0;
    QString MsgPatternName;
    quint8 RequiredParam = 0; // how many PatternParam values the kind uses
};
