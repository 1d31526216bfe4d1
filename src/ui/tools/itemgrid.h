#pragma once

#include <QStringList>
#include <vector>

class QTableWidget;

namespace vexa::ui {

// The item grid of the tools' record dialogs: a first row of titles on lavender, which is never
// read back, then the item rows on yellow, every cell of them editable at a click, on a green
// ground, with the columns' widths. Each cell holds an empty item to be filled or read.
void SetUpItemGrid(QTableWidget &grid, const QStringList &titles, const std::vector<int> &widths,
                   int itemRows);

} // namespace vexa::ui
