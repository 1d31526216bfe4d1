#include "extedit.h"

#include "controlid.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/contactinfo.h"
#include "core/resourcehandler.h"
#include "scheduling/scheduler.h"
#include "scheduling/templateeditor.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

namespace {

CTemplateEditor *TemplateEditor()
{
    const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler();
    return scheduler ? scheduler->GetTemplateEditor() : nullptr;
}

// The template's text; empty when there is no such template.
QString TemplateText(int templateID)
{
    QString name;
    QString text;
    if (CTemplateEditor *editor = TemplateEditor())
        editor->GetTemplate(templateID, name, text);
    return text;
}

const CContactInfo *Layout()
{
    const CBaseAddrBkManager *addressBook
        = CResourceHandler::GetInstance()->GetAddressBookManager();
    return addressBook ? addressBook->ContactInfo.get() : nullptr;
}

} // namespace

CExtEdit::CExtEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &CExtEdit::UpdateCounter);
}

void CExtEdit::EnableMsgTag(int msgTagID, int flag)
{
    if (msgTagID >= 0 && msgTagID < TagTableSize)
        m_tagEnabled[size_t(msgTagID)] = flag != 0;
}

bool CExtEdit::IsMsgTagEnabled(int msgTagID) const
{
    return msgTagID >= 0 && msgTagID < TagTableSize && m_tagEnabled[size_t(msgTagID)];
}

void CExtEdit::UpdateCounter()
{
    QWidget *label = vexa::ui::FindControl(window(), m_counterID);
    if (!label)
        return;
    const QString count = QStringLiteral("[%1 characters]").arg(toPlainText().size());
    if (auto *text = qobject_cast<QLabel *>(label))
        text->setText(count);
    else
        label->setProperty("text", count);
}

std::unique_ptr<QMenu> CExtEdit::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("extEditMenu"));
    QMenu *insertTemplate = new QMenu(QStringLiteral("Insert Template"), menu.get());
    QMenu *appendTemplate = new QMenu(QStringLiteral("Append Template"), menu.get());
    QMenu *msgTags = new QMenu(QStringLiteral("Insert Message Tag"), menu.get());
    QMenu *fieldTags = new QMenu(QStringLiteral("Insert Address Book Tag"), menu.get());

    // Each item carries its own target, so no template, tag or field can answer for another.
    if (CTemplateEditor *editor = TemplateEditor()) {
        for (editor->MoveFirstTemplate(); !editor->IsEndOfTemplates(); editor->MoveNextTemplate()) {
            const int id = editor->GetCurTemplateID();
            const QString name = editor->GetCurTemplateName();
            insertTemplate->addAction(name, this, [this, id] { InsertTemplate(id); });
            appendTemplate->addAction(name, this, [this, id] { AppendTemplate(id); });
        }
        std::vector<CMsgTag> tags;
        editor->GetMsgTags(tags);
        for (const CMsgTag &tag : tags)
            if (IsMsgTagEnabled(tag.MsgTagID)) {
                const int id = tag.MsgTagID;
                msgTags->addAction(tag.MsgTagName, this, [this, id] { InsertMsgTag(id); });
            }
    }
    if (const CContactInfo *layout = Layout())
        for (int i = 0; i < layout->FieldCount && i < layout->Fields.size(); ++i) {
            const QString name = layout->Fields[i].Name;
            fieldTags->addAction(name, this, [this, name] {
                InsertAtCaret(QStringLiteral("<<") + name + QStringLiteral(">>"));
            });
        }

    menu->addAction(QStringLiteral("Undo"), this, &QPlainTextEdit::undo);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cut"), this, &QPlainTextEdit::cut);
    menu->addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy);
    menu->addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste);
    menu->addAction(QStringLiteral("Delete"), this, [this] { textCursor().removeSelectedText(); });
    menu->addSeparator();
    // Empty pop-ups are shown all the same.
    menu->addMenu(insertTemplate);
    menu->addMenu(appendTemplate);
    menu->addSeparator();
    menu->addMenu(msgTags);
    menu->addMenu(fieldTags);
    return menu;
}

void CExtEdit::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}

void CExtEdit::InsertAtCaret(const QString &text)
{
    const int position = textCursor().position();
    QTextCursor insertion(document());
    insertion.setPosition(position);
    insertion.insertText(text);
    QTextCursor caret(document());
    caret.setPosition(position + int(text.size()));
    setTextCursor(caret);
    UpdateCounter();
}

void CExtEdit::AppendText(const QString &text)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    UpdateCounter();
}

void CExtEdit::InsertTemplate(int templateID)
{
    // A template deleted since the menu was built inserts nothing.
    InsertAtCaret(TemplateText(templateID));
}

void CExtEdit::AppendTemplate(int templateID)
{
    AppendText(TemplateText(templateID));
}

void CExtEdit::InsertMsgTag(int msgTagID)
{
    QString tag;
    if (const CTemplateEditor *editor = TemplateEditor())
        editor->GetMsgTag(msgTagID, tag);
    InsertAtCaret(tag);
}
