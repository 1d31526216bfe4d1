#pragma once

#include <QString>

// One configured tax. The percent is a whole number; the settings dialog keeps it within 0 to 100.
struct CAcctTaxItem
{
    QString name;
    int percent = 0;
};
