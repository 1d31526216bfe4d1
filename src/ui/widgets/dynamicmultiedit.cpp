/*
 * Makes the plain multi-line edit: read-only only with the ReadOnly bit, with the scroll bar
 * always shown and lines wrapped at the widget's width, in the parent's font.
 */
#include "dynamicmultiedit.h"

QPlainTextEdit *CDynamicMultiEdit::Create(QWidget *parent, int controlID)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setReadOnly(m_style & DynamicStyle::ReadOnly);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return static_cast<QPlainTextEdit *>(Place(edit, parent, controlID));
}
