#pragma once

#include "dynamiccontrol.h"
#include "extedit.h"

// A run-time message edit box (CExtEdit): multi-line, scrolling, with its menu and counter. The
// tag and counter settings may be given before or after the box is made.
class CDynamicExtEdit : public CDynamicControl
{
public:
    CDynamicExtEdit() = default;
    CDynamicExtEdit(int left, int right, int top, int bottom, quint32 style = 0)
        : CDynamicControl(QString(), left, right, top, bottom, style)
    {
    }
    CExtEdit *Create(QWidget *parent, int controlID) override;
    virtual void EnableMsgTag(int msgTagID, int flag);
    void SetCounterID(int controlID);
    CExtEdit *Edit() const { return m_edit; }

private:
    QPointer<CExtEdit> m_edit;
    // Settings given before the box exists, handed over when it is made.
    std::vector<std::pair<int, int>> m_tags;
    int m_counterID = CExtEdit::DefaultCounterID;
};
