#pragma once

#include "apptitem.h"

#include <vector>

// One page of the appointment-book printout: the appointments of one book that go on it.
class CPrintApptBkItem
{
public:
    int ApptBookID = 0;
    std::vector<CApptItem> ApptList; // at most ApptsPerPage
};
