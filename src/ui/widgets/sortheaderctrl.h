#pragma once

#include <QHeaderView>

// The header of a sortable list. Its sort indicator is the arrow of the sorted column, drawn
// pointing up for an ascending order and down for a descending one (Qt's styles draw it the
// other way round by default).
class CSortHeaderCtrl : public QHeaderView
{
    Q_OBJECT
public:
    explicit CSortHeaderCtrl(QWidget *parent = nullptr);

    // Shows the arrow on the column; returns the column that had it before (-1 for none).
    int SetSortArrow(int column, bool ascending);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};
