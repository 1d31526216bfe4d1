/*
 * Builds the content box's right-click menu and carries out its items. One helper makes every
 * item, connecting it to OnCommand with its command number and storing that number as the action's
 * data. OnCommand tells tags apart by the range of the number.
 */
#include "templateedit.h"

#include <QMenu>

std::unique_ptr<QMenu> CTemplateEdit::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("templateEditMenu"));
    const auto item = [this](QMenu *owner, const QString &text, int command) {
        QAction *action = owner->addAction(text, this, [this, command] { OnCommand(command); });
        action->setData(command);
    };
    // Both pop-ups are parented to the menu so they go with it, and are filled first but added
    // after the edit items so they sit at the bottom.
    QMenu *msgTags = new QMenu(QStringLiteral("Insert Message Tag"), menu.get());
    for (const CMsgTag &tag : EnabledMsgTags())
        item(msgTags, tag.MsgTagName, FirstMsgTagCommand + tag.MsgTagID);
    QMenu *fieldTags = new QMenu(QStringLiteral("Insert Address Book Tag"), menu.get());
    const QStringList fields = FieldNames();
    for (int i = 0; i < fields.size(); ++i)
        item(fieldTags, fields[i], FirstFieldTagCommand + i);

    item(menu.get(), QStringLiteral("Undo"), UndoCommand);
    menu->addSeparator();
    item(menu.get(), QStringLiteral("Cut"), CutCommand);
    item(menu.get(), QStringLiteral("Copy"), CopyCommand);
    item(menu.get(), QStringLiteral("Paste"), PasteCommand);
    item(menu.get(), QStringLiteral("Delete"), DeleteCommand);
    menu->addSeparator();
    menu->addMenu(msgTags);
    menu->addMenu(fieldTags);
    return menu;
}

void CTemplateEdit::OnCommand(int command)
{
    switch (command) {
    case UndoCommand:
        undo();
        return;
    case CutCommand:
        cut();
        return;
    case CopyCommand:
        copy();
        return;
    case PasteCommand:
        paste();
        return;
    case DeleteCommand:
        textCursor().removeSelectedText();
        return;
    default:
        break;
    }
    // Field tags are tested first because their base is the higher: 210003 is field index 3, while
    // 200000 to 209999 are message tags. An index past the fields inserts an empty string.
    if (command >= FirstFieldTagCommand) {
        const QStringList fields = FieldNames();
        const int index = command - FirstFieldTagCommand;
        InsertAtCaret(index < fields.size() ? FieldTag(fields[index]) : QString());
    } else if (command >= FirstMsgTagCommand) {
        InsertAtCaret(MsgTagText(command - FirstMsgTagCommand));
    }
}
