#pragma once

#include "accountsmanager.h"
#include "externalmanager.h"
#include "medicationmanager.h"
#include "smsrequestscanner.h"
#include "surveymanager.h"
#include "vouchermanager.h"

// The one object through which the rest of the system reaches the small-business tools. It is
// the accounts engine (its base part, which also holds the password store) and holds the other
// tools engines as members, destroyed in reverse order.
class CToolsManager : public CAccountsManager
{
public:
    CToolsManager() = default;
    ~CToolsManager(); // joins every thread before any member goes

    // The accounts engine first: its failure (DatabaseError, 902) is returned at once and nothing
    // else starts. Then the medication engine, the e-voucher engine, the survey engine (threads and
    // all), the external table and the remote request scanner; their failures are reported by their
    // own operations later.
    int Init();
    // Stops the running parts and joins their threads.
    void Stop();

    CMedicationManager &GetMedicationManager() { return m_medicationManager; }
    CExternalManager &GetExternalManager() { return m_externalManager; }
    CSurveyManager &GetSurveyManager() { return m_surveyManager; }
    CVoucherManager &GetVoucherManager() { return m_voucherManager; }
    CSMSRequestScanner &GetSMSRequestScanner() { return m_smsRequestScanner; }

private:
    CMedicationManager m_medicationManager;
    CExternalManager m_externalManager;
    CSurveyManager m_surveyManager;
    CVoucherManager m_voucherManager;
    CSMSRequestScanner m_smsRequestScanner;
};
