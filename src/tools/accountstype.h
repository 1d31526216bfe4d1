#pragma once

#include <QString>

// An entry of one of the accounts' reference lists: an account type, a payment type or a canned
// item description, with its ID.
struct CAccountsType
{
    qint32 id = 0;
    QString text;
};
