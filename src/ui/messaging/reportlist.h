#pragma once

#include <vector>

class CSortListCtrl;

namespace vexa::ui::messaging {

// Gives a list of logged records its look: the column widths, headers aligned left, pale yellow
// rows, whole rows selected, nothing edited in place.
void StyleRecordList(CSortListCtrl *list, const std::vector<int> &widths);

} // namespace vexa::ui::messaging
