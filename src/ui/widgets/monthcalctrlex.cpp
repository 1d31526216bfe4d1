/*
 * Returns the calendar's selected date as a QDateTime at midnight, with 1 for success and 0 for
 * none.
 */
#include "monthcalctrlex.h"

int CMonthCalCtrlEx::GetCurSel(QDateTime &date) const
{
    if (selectionMode() == QCalendarWidget::NoSelection || !selectedDate().isValid())
        return 0;
    date = QDateTime(selectedDate(), QTime(0, 0));
    return 1;
}
