/*
 * Makes the label from the caption, in the parent's font. An empty caption makes nothing.
 */
#include "dynamicctrl.h"

#include <QLabel>

QLabel *CDynamicCtrl::Create(QWidget *parent, int controlID)
{
    if (m_caption.isEmpty())
        return nullptr;
    return static_cast<QLabel *>(Place(new QLabel(m_caption, parent), parent, controlID));
}
