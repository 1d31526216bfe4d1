#pragma once

#include <vector>

class QTableView;
class QTreeView;

namespace vexa::ui {

// Sizes each column to its header and the rows it shows, never narrower than its given minimum
// (columns past the list keep theirs as a minimum) nor wider than atMost, so long messages do not
// push the other columns out of sight. Call after the rows change.
void FitColumnsToContents(QTableView *view, const std::vector<int> &minimums, int atMost = 400);
void FitColumnsToContents(QTreeView *view, const std::vector<int> &minimums, int atMost = 400);

// Gives each column its width, or the room its header's text and sort arrow need where that is
// more: a width chosen for a smaller font would cut the header in the font the list draws with.
void SetColumnWidths(QTableView *view, const std::vector<int> &widths);

} // namespace vexa::ui
