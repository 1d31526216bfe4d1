#pragma once

#include "accountsmanager.h"
#include "vouchermanager.h"

// The one object through which the rest of the system reaches the small-business tools. It is
// the accounts engine (its base part, which also holds the password store) and holds the other
// tools engines as members; the tools not built yet join it as they are.
class CToolsManager : public CAccountsManager
{
public:
    // The accounts engine first: its failure (DatabaseError, 902) is returned at once and stops
    // the start-up. The e-voucher engine's failures are reported by its own operations later.
    int Init();
    // Stops the running parts; none runs a thread yet.
    void Stop()
    {
        CAccountsManager::Stop();
        m_voucherManager.Stop();
    }

    CVoucherManager &GetVoucherManager() { return m_voucherManager; }

private:
    CVoucherManager m_voucherManager;
};
