#pragma once

#include "dynamiccontrol.h"

#include <QRadioButton>

// A run-time radio button showing its caption. Buttons made one after another on a parent form
// one group, up to the next made with DynamicStyle::GroupStart; ticking one unticks the rest of
// its group only.
class CDynamicRadioBtn : public CDynamicControl
{
public:
    CDynamicRadioBtn() = default;
    CDynamicRadioBtn(const QString &caption, int left, int right, int top, int bottom,
                     quint32 style = 0)
        : CDynamicControl(caption, left, right, top, bottom, style)
    {
    }
    QRadioButton *Create(QWidget *parent, int controlID) override;
};
