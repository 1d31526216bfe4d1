#pragma once

#include <QString>
#include <QStringList>

// One share of a job's numbers: the modem that sends to them.
class CTerminalItem
{
public:
    int TerminalIndex = 0;
    QStringList Numbers;
};
