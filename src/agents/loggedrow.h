#pragma once

#include "transactionset.h"

// The transaction-log row for a writer's own row record (a modem's or the gateway's), which
// carries the same fields under the same names.
template <class WriterRow> TransactionRow LoggedRow(const WriterRow &row)
{
    TransactionRow entry;
    entry.TransactionType = quint8(row.TransactionType);
    entry.record.AgentID = row.AgentID;
    entry.record.Message = row.Message;
    entry.record.PhoneNum = row.PhoneNum;
    entry.record.Success = row.Success;
    entry.record.IMSI = row.IMSI;
    entry.record.DateTime = row.DateTime;
    entry.record.Reason = row.Reason;
    entry.alongside = row.alongside;
    entry.claim = row.claim;
    return entry;
}
