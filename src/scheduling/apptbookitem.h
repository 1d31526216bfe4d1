#pragma once

#include <QString>

// One appointment book: a named list of appointments. Book 0 is the default book "Default".
class CApptBookItem
{
public:
    int ApptBookID = 0;
    QString ApptBookName; // name lookups ignore case
    QString ApptBookDesc;
};
