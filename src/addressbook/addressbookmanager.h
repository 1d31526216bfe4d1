#pragma once

#include "addrbkengine.h"

// The local engine, the one in use: the whole [User] and [UserGrp] tables of "Vexa Main" in
// memory, every read answered from there, every write made to the table and then to the cache.
class CAddressBookManager : public CAddrBkEngine
{
public:
    explicit CAddressBookManager(IAddrBkHost *host = nullptr);

    int Init() override;
    void CleanUp() override;

protected:
    bool AllocateUserIDs(long count, long &first) override;
    bool AllocateGrpID(long &grpID) override;
};
