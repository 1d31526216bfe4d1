#pragma once

#include <QString>
#include <QStringList>

// One pattern entry of a rule: the kind (a [PatternDetail] ID) and its values PatternParam1 to
// PatternParam6. Entries read from the database carry six values; the editor's may carry fewer.
class CMsgPattern
{
public:
    // The value at a position from 0; empty when the entry does not carry it.
    QString Param(int index) const { return PatternParam.value(index); }

    long MsgPatternID = 0;
    QStringList PatternParam;
};
