/*
 * Gives each run-time window its control number, rectangle and font, shows it, and keeps a guarded
 * pointer to it for Window().
 */
#include "dynamiccontrol.h"

#include "controlid.h"

#include <QApplication>

QWidget *CDynamicControl::Place(QWidget *window, QWidget *parent, int controlID, Font font)
{
    vexa::ui::SetControlID(window, controlID);
    window->setGeometry(m_rect);
    window->setFont(font == Font::Parents ? parent->font() : QApplication::font(window));
    window->show();
    m_window = window;
    return window;
}
