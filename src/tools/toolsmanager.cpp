#include "toolsmanager.h"

CToolsManager::~CToolsManager()
{
    Stop();
}

int CToolsManager::Init()
{
    if (const int result = CAccountsManager::Init(); result != Ok)
        return result;
    m_medicationManager.Init(); // a failure shows again as 903 from the medication operations
    m_voucherManager.Init();    // a failure shows again as 906 from the voucher operations
    m_surveyManager.Init();     // ... as 905 from the survey operations
    m_externalManager.Start();
    m_smsRequestScanner.Start();
    return Ok;
}

void CToolsManager::Stop()
{
    CAccountsManager::Stop();
    m_medicationManager.Stop();
    m_voucherManager.Stop();
    m_smsRequestScanner.Stop();
    m_externalManager.Stop();
    m_surveyManager.Stop();
}
