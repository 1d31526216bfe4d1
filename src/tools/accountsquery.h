#pragma once

#include "accountsitem.h"

#include <vector>

// What CAccountsManager::QueryAccounts looks for.
struct CAccountsQuery
{
    enum Period : quint8
    {
        Today = 0,
        CurrentMonth = 1,
        Customized = 2 // any other value too: the days from StartDate to EndDate
    };

    quint8 QueryType = Today;
    QDateTime StartDate = RecordNullDate(); // only the date counts
    QDateTime EndDate = RecordNullDate();   // only the date counts
    qint32 ApptBookID = 0;                  // -1: every book
    qint32 PaymentType = 0;                 // 0: every payment type
    QString CustomerName;                   // empty: every customer; else the whole name, any case
    std::vector<qint32> AccountTypes;       // only items of these types come back
};
