/*
 * Sets up the horizontal header of a sortable list: clickable sections, no highlight, left-aligned
 * titles. It also swaps the arrow directions the style would draw, so an ascending sort points up.
 */
#include "sortheaderctrl.h"

#include <QStyleOptionHeader>

CSortHeaderCtrl::CSortHeaderCtrl(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false); // no arrow before the first sort
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int CSortHeaderCtrl::SetSortArrow(int column, bool ascending)
{
    // A hidden arrow counts as no column, whatever section the header still records.
    const int previous = isSortIndicatorShown() ? sortIndicatorSection() : -1;
    setSortIndicatorShown(true);
    setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    return previous;
}

void CSortHeaderCtrl::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Only the two arrow directions are swapped; a section without an arrow keeps what the base
    // class set.
    if (option->sortIndicator == QStyleOptionHeader::SortDown)
        option->sortIndicator = QStyleOptionHeader::SortUp;
    else if (option->sortIndicator == QStyleOptionHeader::SortUp)
        option->sortIndicator = QStyleOptionHeader::SortDown;
}
