/*
 * Implements the event list. Refresh rebuilds the list from the scheduler using three pieces of
 * state: the sort order, the show-active flag and the show-completed flag. Each item stores its
 * EventID, which EventIDAt reads back. The context menu is built anew on every right-click, so its
 * ticks match the current state. Every command changes that state, then AfterCommand refreshes the
 * list and emits ClearEntries.
 */
#include "extlistbox.h"

#include "core/resourcehandler.h"
#include "scheduling/scheduler.h"

#include <QContextMenuEvent>
#include <QMenu>

CExtListBox::CExtListBox(QWidget *parent) : QListWidget(parent) {}

int CExtListBox::EventIDAt(int row) const
{
    const QListWidgetItem *entry = item(row);
    // A row with no item, such as -1 or a row past the end, gives 0.
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

void CExtListBox::Refresh()
{
    // The list is cleared before the scheduler check, so with no scheduler it stays empty.
    clear();
    const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler();
    if (!scheduler)
        return;
    std::vector<CEventSummary> summaries;
    // The flags are passed as bytes of 0 or 1; filtering and ordering are left to the scheduler.
    scheduler->GetEventSummaries(summaries, m_sortOrder, quint8(m_showActive),
                                 quint8(m_showCompleted));
    for (const CEventSummary &summary : summaries) {
        auto *entry = new QListWidgetItem(summary.EventName, this);
        entry->setData(Qt::UserRole, summary.EventID);
    }
}

std::unique_ptr<QMenu> CExtListBox::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("eventListMenu"));
    // Adds a checkable action whose slot runs the command and then AfterCommand; the tick reflects
    // the state when the menu was built.
    const auto tickable = [this](QMenu *owner, const QString &text, bool ticked, auto command) {
        QAction *action = owner->addAction(text, this, [this, command] {
            command();
            AfterCommand();
        });
        action->setCheckable(true);
        action->setChecked(ticked);
    };
    QMenu *show = menu->addMenu(QStringLiteral("Show"));
    tickable(show, QStringLiteral("Active Event"), m_showActive == 1,
             [this] { m_showActive = m_showActive ? 0 : 1; });
    tickable(show, QStringLiteral("Completed Event"), m_showCompleted == 1,
             [this] { m_showCompleted = m_showCompleted ? 0 : 1; });
    menu->addSeparator();
    tickable(menu.get(), QStringLiteral("Sort by Alphabetical Order"), m_sortOrder == Alphabetical,
             [this] { m_sortOrder = Alphabetical; });
    tickable(menu.get(), QStringLiteral("Sort by Schedule Date"), m_sortOrder == ByScheduleDate,
             [this] { m_sortOrder = ByScheduleDate; });
    return menu;
}

void CExtListBox::AfterCommand()
{
    Refresh();
    // Emitted after Refresh, so receivers see the rebuilt list.
    Q_EMIT ClearEntries();
}

void CExtListBox::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}
