#pragma once

#include <QListWidget>
#include <memory>

class QMenu;

// The list of scheduled messages on the scheduler page, filled from the scheduler: one item per
// schedule, its name as text and its EventID as item data (Qt::UserRole). The right-click menu
// filters by state and chooses the order; every menu command refreshes the list and then asks
// the page to clear its entry fields.
class CExtListBox : public QListWidget
{
    Q_OBJECT
public:
    enum SortOrder : quint8
    {
        Alphabetical = 0,
        ByScheduleDate = 1
    };

    explicit CExtListBox(QWidget *parent = nullptr);

    // Empties the list and fills it with the scheduler's summaries in the order received.
    void Refresh();
    // "Show" ("Active Event", "Completed Event"), "Sort by Alphabetical Order", "Sort by Schedule
    // Date", each ticked by the list's state.
    std::unique_ptr<QMenu> CreateContextMenu();

    quint8 GetSortOrder() const { return m_sortOrder; }
    int GetShowActive() const { return m_showActive; }
    int GetShowCompleted() const { return m_showCompleted; }
    int EventIDAt(int row) const;

Q_SIGNALS:
    // After every menu command: the page clears its entry fields.
    void ClearEntries();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void AfterCommand();

    quint8 m_sortOrder = Alphabetical;
    int m_showActive = 1;
    int m_showCompleted = 1;
};
