#pragma once

#include "dynamiccontrol.h"
#include "shadebutton.h"

// A run-time shaded push button showing its caption: hard-bump shade, granularity 8, highlight
// 10, no colouring, the pointing-hand cursor.
class CDynamicShadeBtn : public CDynamicControl
{
public:
    CDynamicShadeBtn() = default;
    CDynamicShadeBtn(const QString &caption, int left, int right, int top, int bottom,
                     quint32 style = 0)
        : CDynamicControl(caption, left, right, top, bottom, style)
    {
    }
    CShadeButton *Create(QWidget *parent, int controlID) override;
};
