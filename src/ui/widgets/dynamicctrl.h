#pragma once

#include "dynamiccontrol.h"

#include <QLabel>

// A run-time static label showing its caption. With an empty caption nothing is made, so the
// control number stays free in the parent.
class CDynamicCtrl : public CDynamicControl
{
public:
    CDynamicCtrl() = default;
    CDynamicCtrl(const QString &caption, int left, int right, int top, int bottom,
                 quint32 style = 0)
        : CDynamicControl(caption, left, right, top, bottom, style)
    {
    }
    QLabel *Create(QWidget *parent, int controlID) override;
};
