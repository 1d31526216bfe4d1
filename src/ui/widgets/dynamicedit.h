#pragma once

#include "dynamiccontrol.h"

#include <QLineEdit>

// A run-time one-line edit with a border; the extra style makes it read-only, digits only,
// right-aligned, and lets its text run past its width (DynamicStyle).
class CDynamicEdit : public CDynamicControl
{
public:
    CDynamicEdit() = default;
    CDynamicEdit(int left, int right, int top, int bottom, quint32 style = 0)
        : CDynamicControl(QString(), left, right, top, bottom, style)
    {
    }
    QLineEdit *Create(QWidget *parent, int controlID) override;
};
