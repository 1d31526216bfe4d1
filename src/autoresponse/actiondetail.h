#pragma once

#include <QString>

// One action kind, a row of [ActionDetail]. The name selects the action class.
class CActionDetail
{
public:
    long ActionID = 0;
    QString ActionName;
    quint8 RequiredParam = 0; // how many ActionParam values the kind uses (and the store keeps)
    bool IsActive = false;
};
