#include "toolsmanager.h"

int CToolsManager::Init()
{
    if (const int result = CAccountsManager::Init(); result != Ok)
        return result;
    m_voucherManager.Init(); // a failure shows again as 906 from the voucher operations
    return Ok;
}
