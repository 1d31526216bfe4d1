#pragma once

#include "addrbkhost.h"

// The host of the program's address book: the resource handler's database lock, debug log and
// points per referral, read at the moment they are needed.
class ResourceHandlerAddrBkHost : public IAddrBkHost
{
public:
    std::recursive_mutex &DatabaseLock() override;
    void Log(int level, const QString &text) override;
    int PointsPerReferral() override;
};
