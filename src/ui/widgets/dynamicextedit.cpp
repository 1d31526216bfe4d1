/*
 * Makes the message edit box and hands it the tag and counter settings, whether they were given
 * before or after the box exists.
 */
#include "dynamicextedit.h"

CExtEdit *CDynamicExtEdit::Create(QWidget *parent, int controlID)
{
    m_edit = new CExtEdit(parent);
    m_edit->setReadOnly(m_style & DynamicStyle::ReadOnly);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tags given before the box existed are applied now, in the order they were given.
    for (const auto &[id, flag] : m_tags)
        m_edit->EnableMsgTag(id, flag);
    m_edit->SetCounterID(m_counterID);
    return static_cast<CExtEdit *>(Place(m_edit, parent, controlID));
}

void CDynamicExtEdit::EnableMsgTag(int msgTagID, int flag)
{
    // Once the box exists, a tag goes straight to it and is not queued.
    if (m_edit)
        m_edit->EnableMsgTag(msgTagID, flag);
    else
        m_tags.emplace_back(msgTagID, flag);
}

void CDynamicExtEdit::SetCounterID(int controlID)
{
    m_counterID = controlID;
    if (m_edit)
        m_edit->SetCounterID(controlID);
}
