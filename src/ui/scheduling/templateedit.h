#pragma once

#include "ui/widgets/extedit.h"

// The content box of the template editor page. It shares the message box's tag switches, its
// insertion at the caret and its counter, but its menu offers no templates: only the edit
// commands and the message-tag and address-book-tag pop-ups. Every item carries its command
// number, which OnCommand carries out.
class CTemplateEdit : public CExtEdit
{
    Q_OBJECT
public:
    enum Command
    {
        UndoCommand = 10001,
        CutCommand = 10002,
        CopyCommand = 10003,
        PasteCommand = 10004,
        DeleteCommand = 10005,
        FirstMsgTagCommand = 200000,  // + MsgTagID
        FirstFieldTagCommand = 210000 // + index of the layout's field
    };

    explicit CTemplateEdit(QWidget *parent = nullptr) : CExtEdit(parent) {}

    // "Undo", "Cut", "Copy", "Paste", "Delete", "Insert Message Tag" (the enabled tags) and
    // "Insert Address Book Tag" (every field of the layout).
    std::unique_ptr<QMenu> CreateContextMenu() override;
    // A menu command: an edit operation, or a tag inserted at the caret (a tag or field the
    // engines no longer have inserts nothing).
    void OnCommand(int command);
};
