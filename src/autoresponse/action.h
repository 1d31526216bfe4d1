#pragma once

#include <QString>
#include <QStringList>

// One action entry of a rule: the kind (an [ActionDetail] ID) and its values ActionParam1 to
// ActionParam6, whose meaning depends on the kind.
class CAction
{
public:
    // The value at a position from 0; empty when the entry does not carry it, so an action never
    // reads past the values it was given.
    QString Param(int index) const { return ActionParam.value(index); }

    long ActionID = 0;
    QStringList ActionParam;
};
