#pragma once

#include <QString>

// One drawn winner: its place in the draw (1 for the first) and its number as the participant
// list has it.
class CWinner
{
public:
    CWinner() = default;
    CWinner(long position, const QString &mobileNumber)
        : Position(position), MobileNumber(mobileNumber)
    {
    }
    virtual ~CWinner() = default;
    CWinner(const CWinner &) = default;
    CWinner &operator=(const CWinner &) = default;
    bool operator<(const CWinner &other) const { return Position < other.Position; }

    long Position = 0;
    QString MobileNumber;
};
