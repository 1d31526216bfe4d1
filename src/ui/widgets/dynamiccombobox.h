#pragma once

#include "dynamiccontrol.h"

#include <QComboBox>

// A run-time editable drop-down box in the system font; the extra style is not used.
class CDynamicComboBox : public CDynamicControl
{
public:
    CDynamicComboBox() = default;
    CDynamicComboBox(int left, int right, int top, int bottom, quint32 style = 0)
        : CDynamicControl(QString(), left, right, top, bottom, style)
    {
    }
    QComboBox *Create(QWidget *parent, int controlID) override;
};
