#pragma once

#include "passwordmanager.h"
#include "vouchermanager.h"

// The one object through which the rest of the system reaches the small-business tools. So far
// it holds the password store and the e-voucher engine; the other tools join it as they are built.
class CToolsManager
{
public:
    enum Result
    {
        Ok = 0,
        AccountsDatabaseError = 902
    };

    // Creates the tools' tables and loads the passwords: Ok, or AccountsDatabaseError when the
    // main database cannot be reached. The e-voucher engine's failures are reported by its own
    // operations later, not here.
    int Init();
    // Stops the running parts; none runs a thread yet.
    void Stop() { m_voucherManager.Stop(); }

    CPasswordManager &GetPasswordManager() { return m_passwordManager; }
    CVoucherManager &GetVoucherManager() { return m_voucherManager; }

private:
    CPasswordManager m_passwordManager;
    CVoucherManager m_voucherManager;
};
