/*
 * Sets up a QTableWidget as a fixed grid with one title row and itemRows item rows, styled with
 * fixed colours. Every cell gets an item up front, so callers can read and write cells without
 * checking for a missing item.
 */
#include "itemgrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace vexa::ui {

void SetUpItemGrid(QTableWidget &grid, const QStringList &titles, const std::vector<int> &widths,
                   int itemRows)
{
    const QColor ground(190, 197, 135);
    const QColor titleColour(180, 180, 250);
    const QColor rowColour(250, 250, 150);
    const int columns = int(titles.size());
    grid.clear();
    // Row 0 holds the titles, so 14 item rows make a grid of 15 rows.
    grid.setRowCount(itemRows + 1);
    grid.setColumnCount(columns);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 8);
    grid.setShowGrid(true);
    grid.setWordWrap(false);
    grid.setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; }").arg(ground.name()));
    // AllEditTriggers lets an item cell be edited on a single click, without a double-click.
    grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int column = 0; column < columns; ++column) {
        // A column with no width in the list keeps the default width.
        if (column < int(widths.size()))
            grid.setColumnWidth(column, widths[column]);
        auto *title = new QTableWidgetItem(titles[column]);
        // With only ItemIsEnabled set, the titles can be neither selected nor edited.
        title->setFlags(Qt::ItemIsEnabled);
        title->setBackground(titleColour);
        grid.setItem(0, column, title);
        for (int row = 1; row <= itemRows; ++row) {
            auto *cell = new QTableWidgetItem();
            cell->setBackground(rowColour);
            grid.setItem(row, column, cell);
        }
    }
}

} // namespace vexa::ui
