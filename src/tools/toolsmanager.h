#pragma once

#include "passwordmanager.h"

// The one object through which the rest of the system reaches the small-business tools. So far
// it holds the password store; the other tools join it as they are built.
class CToolsManager
{
public:
    enum Result
    {
        Ok = 0,
        AccountsDatabaseError = 902
    };

    // Creates the tools' tables and loads the passwords: Ok, or AccountsDatabaseError when the
    // main database cannot be reached.
    int Init();
    // Stops the running parts; none runs a thread yet.
    void Stop() {}

    CPasswordManager &GetPasswordManager() { return m_passwordManager; }

private:
    CPasswordManager m_passwordManager;
};
