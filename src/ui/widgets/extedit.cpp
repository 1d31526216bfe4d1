/*
 * Implements the message box's editing behaviour. The right-click menu is rebuilt on every use
 * from the scheduler's template editor and the address-book layout, both fetched through
 * CResourceHandler each time, so a missing engine just leaves a submenu empty. Each menu action
 * captures only an ID or a field name and looks the text up when it is chosen. Typing and pasting
 * are capped by m_typingLimit through TypingRoom, but code that inserts text goes around that cap.
 * The counter label is refreshed on every textChanged and again after each programmatic insertion.
 */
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
#include <QMimeData>
#include <algorithm>

namespace {

// The template's text; empty when there is no such template.
QString TemplateText(CTemplateEditor *editor, int templateID)
{
    // GetTemplate fills both out-parameters; only the text is returned, and with no editor the
    // text stays empty.
    QString name;
    QString text;
    if (editor)
        editor->GetTemplate(templateID, name, text);
    return text;
}

} // namespace

CTemplateEditor *CExtEdit::TemplateEditor()
{
    // Asked on every call rather than kept, so the result follows whatever scheduler the resource
    // handler holds at that moment; null when it holds none.
    const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler();
    return scheduler ? scheduler->GetTemplateEditor() : nullptr;
}

std::vector<CMsgTag> CExtEdit::EnabledMsgTags() const
{
    std::vector<CMsgTag> tags;
    if (const CTemplateEditor *editor = TemplateEditor())
        editor->GetMsgTags(tags);
    // Filtering after the fetch keeps the store's order; a tag whose ID lies outside 0 to 254 is
    // always dropped because IsMsgTagEnabled refuses it.
    std::erase_if(tags, [this](const CMsgTag &tag) { return !IsMsgTagEnabled(tag.MsgTagID); });
    return tags;
}

QString CExtEdit::MsgTagText(int msgTagID)
{
    QString tag;
    if (const CTemplateEditor *editor = TemplateEditor())
        editor->GetMsgTag(msgTagID, tag);
    return tag;
}

QStringList CExtEdit::FieldNames()
{
    QStringList names;
    const CBaseAddrBkManager *addressBook
        = CResourceHandler::GetInstance()->GetAddressBookManager();
    // The loop stops at the smaller of FieldCount and the size of Fields, so a count larger than
    // the list never indexes past its end; with no address book or no layout the list is empty.
    if (const CContactInfo *layout = addressBook ? addressBook->ContactInfo.get() : nullptr)
        for (int i = 0; i < layout->FieldCount && i < layout->Fields.size(); ++i)
            names << layout->Fields[i].Name;
    return names;
}

QString CExtEdit::FieldTag(const QString &fieldName)
{
    return QStringLiteral("<<") + fieldName + QStringLiteral(">>");
}

CExtEdit::CExtEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Every change, whether typed or made by code, refreshes the counter label through this
    // connection.
    connect(this, &QPlainTextEdit::textChanged, this, &CExtEdit::UpdateCounter);
}

void CExtEdit::EnableMsgTag(int msgTagID, int flag)
{
    // IDs outside 0 to 254 are ignored without notice; any nonzero flag enables the tag, so flag 2
    // stores true.
    if (msgTagID >= 0 && msgTagID < TagTableSize)
        m_tagEnabled[size_t(msgTagID)] = flag != 0;
}

bool CExtEdit::IsMsgTagEnabled(int msgTagID) const
{
    return msgTagID >= 0 && msgTagID < TagTableSize && m_tagEnabled[size_t(msgTagID)];
}

void CExtEdit::UpdateCounter()
{
    // The label is looked up again on each update, so a new ID set with SetCounterID takes effect
    // at the next change; with no match there is nothing to update.
    QWidget *label = vexa::ui::FindNearestControl(this, m_counterID);
    if (!label)
        return;
    const QString count = QStringLiteral("[%1 characters]").arg(toPlainText().size());
    // A QLabel gets the count through setText; any other widget gets it through its "text"
    // property.
    if (auto *text = qobject_cast<QLabel *>(label))
        text->setText(count);
    else
        label->setProperty("text", count);
}

std::unique_ptr<QMenu> CExtEdit::CreateContextMenu()
{
    // The submenus are parented to this menu, so they are destroyed with it when the unique_ptr
    // releases it.
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("extEditMenu"));
    QMenu *insertTemplate = new QMenu(QStringLiteral("Insert Template"), menu.get());
    QMenu *appendTemplate = new QMenu(QStringLiteral("Append Template"), menu.get());
    QMenu *msgTags = new QMenu(QStringLiteral("Insert Message Tag"), menu.get());
    QMenu *fieldTags = new QMenu(QStringLiteral("Insert Address Book Tag"), menu.get());

    // Each item carries its own target, so no template, tag or field can answer for another.
    if (CTemplateEditor *editor = TemplateEditor())
        for (editor->MoveFirstTemplate(); !editor->IsEndOfTemplates(); editor->MoveNextTemplate()) {
            const int id = editor->GetCurTemplateID();
            const QString name = editor->GetCurTemplateName();
            // Only the ID is captured, so the template's text is fetched when the item is chosen,
            // not when the menu is built.
            insertTemplate->addAction(name, this, [this, id] { InsertTemplate(id); });
            appendTemplate->addAction(name, this, [this, id] { AppendTemplate(id); });
        }
    for (const CMsgTag &tag : EnabledMsgTags()) {
        const int id = tag.MsgTagID;
        // As with templates, the tag's text is looked up through MsgTagText only when the item is
        // chosen.
        msgTags->addAction(tag.MsgTagName, this, [this, id] { InsertAtCaret(MsgTagText(id)); });
    }
    for (const QString &name : FieldNames())
        fieldTags->addAction(name, this, [this, name] { InsertAtCaret(FieldTag(name)); });

    menu->addAction(QStringLiteral("Undo"), this, &QPlainTextEdit::undo);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cut"), this, &QPlainTextEdit::cut);
    menu->addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy);
    menu->addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste);
    // Removes only the selected text; with no selection, nothing changes.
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
    // exec blocks until the menu closes, so the chosen action's slot runs while the menu still
    // exists; the menu is destroyed at the end of this scope.
    menu->exec(event->globalPos());
}

int CExtEdit::TypingRoom() const
{
    // Selected characters count as room, because typing replaces them. Example: limit 10 and 8
    // characters with 3 selected give kept 5 and room 5. Text that code has made longer than the
    // limit gives room 0, not a negative number.
    const int kept = int(toPlainText().size()) - int(textCursor().selectedText().size());
    return std::max(0, m_typingLimit - kept);
}

void CExtEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Only keys that produce text without Ctrl count as typing: printable characters, Enter ("\r")
    // and Tab. Shortcuts, navigation and deletion keys always go straight to the base class, even
    // when the box is full.
    const bool typing = !typed.isEmpty() && !(event->modifiers() & Qt::ControlModifier)
                        && (typed.front().isPrint() || typed == QLatin1String("\r")
                            || typed == QLatin1String("\t"));
    if (m_typingLimit <= 0 || !typing) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // What the key adds beyond the room is taken out again right before the caret, where the
    // key put it, so a full box takes no more typing.
    const int room = TypingRoom();
    const int kept = int(toPlainText().size()) - int(textCursor().selectedText().size());
    QPlainTextEdit::keyPressEvent(event);
    // Example: limit 10, 10 characters and no selection give kept 10 and room 0. Typing "a" leaves
    // 11 characters, so the excess is 11 - 10 - 0 = 1, and one character before the caret is
    // removed.
    const int excess = int(toPlainText().size()) - kept - room;
    // Checking the excess against the caret position keeps the backward selection from reaching
    // past the start of the document.
    if (excess > 0 && excess <= textCursor().position()) {
        QTextCursor added = textCursor();
        // KeepAnchor selects back from the caret over the excess characters, and they are removed
        // through this copy of the widget's cursor.
        added.setPosition(added.position() - excess, QTextCursor::KeepAnchor);
        added.removeSelectedText();
    }
}

void CExtEdit::insertFromMimeData(const QMimeData *source)
{
    // Without a limit, or for data that holds no text, the base class handles the paste or drop
    // unchanged.
    if (m_typingLimit <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Pasted text is cut to the room. Example: room 3 and "hello" paste "hel", and room 0 pastes
    // nothing. insertPlainText replaces the selection, which TypingRoom already counted as free.
    insertPlainText(source->text().left(TypingRoom()));
}

void CExtEdit::InsertAtCaret(const QString &text)
{
    // A separate cursor does the insertion, so a current selection is not overwritten;
    // setTextCursor afterwards places the caret after the new text and drops the selection.
    const int position = textCursor().position();
    QTextCursor insertion(document());
    insertion.setPosition(position);
    // Inserts made by code bypass keyPressEvent and insertFromMimeData, so the typing limit does
    // not apply here or in AppendText.
    insertion.insertText(text);
    QTextCursor caret(document());
    // Example: with the caret at 4, inserting "<<Name>>" (8 characters) leaves the caret at 12.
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
    InsertAtCaret(TemplateText(TemplateEditor(), templateID));
}

void CExtEdit::AppendTemplate(int templateID)
{
    // With no template editor, the text appended is empty.
    AppendText(TemplateText(TemplateEditor(), templateID));
}
