/*
 * Builds the run-time shaded button: a CShadeButton with the caption and a hard-bump shade, passed
 * to Place with the parent and control ID.
 */
#include "dynamicshadebtn.h"

CShadeButton *CDynamicShadeBtn::Create(QWidget *parent, int controlID)
{
    auto *button = new CShadeButton(m_caption, parent);
    button->SetShade(CShadeButton::HardBump, 8, 10, 0, QColor(0, 0, 0));
    return static_cast<CShadeButton *>(Place(button, parent, controlID));
}
