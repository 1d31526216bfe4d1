/*
 * Gives logged-record lists one shared look: the caller chooses the column widths, and the
 * selection, editing, header alignment and row colour are fixed here.
 */
#include "reportlist.h"

#include "ui/widgets/sortlistctrl.h"

#include <QHeaderView>

namespace vexa::ui::messaging {

void StyleRecordList(CSortListCtrl *list, const std::vector<int> &widths)
{
    // Widths go to columns 0, 1, 2 and so on in order; columns past the end of the vector keep
    // their current width.
    for (int column = 0; column < int(widths.size()); ++column)
        list->setColumnWidth(column, widths[size_t(column)]);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(250, 254, 175));
    list->setPalette(palette);
}

} // namespace vexa::ui::messaging
