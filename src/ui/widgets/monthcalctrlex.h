#pragma once

#include <QCalendarWidget>

// A month calendar whose selected date always comes back at midnight.
class CMonthCalCtrlEx : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit CMonthCalCtrlEx(QWidget *parent = nullptr) : QCalendarWidget(parent) {}

    // TRUE with the selected date at 00:00:00; FALSE, date untouched, when nothing can be or is
    // selected.
    int GetCurSel(QDateTime &date) const;
};
