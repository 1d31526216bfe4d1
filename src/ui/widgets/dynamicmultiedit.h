#pragma once

#include "dynamiccontrol.h"

#include <QPlainTextEdit>

// A run-time multi-line edit with a border and a vertical scroll bar, without the message box's
// menu and counter: a box that shows a list, read-only with DynamicStyle::ReadOnly.
class CDynamicMultiEdit : public CDynamicControl
{
public:
    CDynamicMultiEdit() = default;
    CDynamicMultiEdit(int left, int right, int top, int bottom, quint32 style = 0)
        : CDynamicControl(QString(), left, right, top, bottom, style)
    {
    }
    QPlainTextEdit *Create(QWidget *parent, int controlID) override;
};
