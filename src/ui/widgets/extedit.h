#pragma once

#include "scheduling/template.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class CTemplateEditor;
class QMenu;

// The box in which every outgoing message is written. Its right-click menu inserts or appends
// stored templates, inserts the message tags this box's sender fills in, and inserts contact
// field tags ("<<field name>>"); a label of the window shows "[n characters]" after every change.
class CExtEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int TagTableSize = 255; // message-tag IDs 0 to 254
    static constexpr int DefaultCounterID = 1107;

    explicit CExtEdit(QWidget *parent = nullptr);

    // Whether the menu offers the tag; IDs outside the table are ignored.
    void EnableMsgTag(int msgTagID, int flag);
    bool IsMsgTagEnabled(int msgTagID) const;
    // The number of the window's label that shows the count (vexa::ui::SetControlID).
    void SetCounterID(int controlID) { m_counterID = controlID; }
    int GetCounterID() const { return m_counterID; }

    // At most this many characters may be typed or pasted (0: no limit), as an edit control's
    // text limit: text set by code and inserted tags or templates may make the text longer.
    void SetTypingLimit(int limit) { m_typingLimit = limit; }
    int GetTypingLimit() const { return m_typingLimit; }

    // The right-click menu as it stands now: "Undo", "Cut", "Copy", "Paste", "Delete",
    // "Insert Template", "Append Template", "Insert Message Tag", "Insert Address Book Tag".
    virtual std::unique_ptr<QMenu> CreateContextMenu();
    // Inserts at the caret, replacing nothing, and leaves the caret after the text; undoable.
    void InsertAtCaret(const QString &text);
    // Adds the text at the end; undoable.
    void AppendText(const QString &text);
    // Shows the count in the counter label nearest to the box, when there is one.
    void UpdateCounter();

protected:
    // What the menus offer, asked of the engines at each use.
    static CTemplateEditor *TemplateEditor();
    // The store's message tags whose switch is on, in the store's order.
    std::vector<CMsgTag> EnabledMsgTags() const;
    // The text of the tag with that ID; empty when the store has none.
    static QString MsgTagText(int msgTagID);
    // The names of the address-book layout's fields, in its order.
    static QStringList FieldNames();
    // What a field tag inserts: "<<" + field name + ">>".
    static QString FieldTag(const QString &fieldName);

    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void InsertTemplate(int templateID);
    void AppendTemplate(int templateID);

    // How many characters typing or pasting may add now, replacing the selection.
    int TypingRoom() const;

    std::array<quint8, TagTableSize> m_tagEnabled{};
    int m_counterID = DefaultCounterID;
    int m_typingLimit = 0;
};
