#pragma once

#include <QPlainTextEdit>
#include <array>
#include <memory>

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

    // The right-click menu as it stands now: "Undo", "Cut", "Copy", "Paste", "Delete",
    // "Insert Template", "Append Template", "Insert Message Tag", "Insert Address Book Tag".
    std::unique_ptr<QMenu> CreateContextMenu();
    // Inserts at the caret, replacing nothing, and leaves the caret after the text; undoable.
    void InsertAtCaret(const QString &text);
    // Adds the text at the end; undoable.
    void AppendText(const QString &text);
    // Shows the count in the counter label, when the window has one.
    void UpdateCounter();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void InsertTemplate(int templateID);
    void AppendTemplate(int templateID);
    void InsertMsgTag(int msgTagID);

    std::array<quint8, TagTableSize> m_tagEnabled{};
    int m_counterID = DefaultCounterID;
};
