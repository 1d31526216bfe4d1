#pragma once

#include "addrbkengine.h"

// The server engine: no cache and no database lock; every call reads and writes the tables of
// the extension data source "VexaExt", so several programs can share one address book.
class CServerAddrBkManager : public CAddrBkEngine
{
public:
    explicit CServerAddrBkManager(IAddrBkHost *host = nullptr);

    int Init() override;
    void CleanUp() override;
    long GetHighestID() override;
    long GetHighestGrpID() override;

protected:
    // The next numbers after the largest in the table, read inside the writing transaction.
    bool AllocateUserIDs(long count, long &first) override;
    bool AllocateGrpID(long &grpID) override;

private:
    // The largest ID the reader finds in the table, -1 (reported) when it cannot be read.
    long HighestIn(bool (CUserSet::*read)(long &, QString *) const, const QString &operation) const;
};
