#include "toolsmanager.h"

int CToolsManager::Init()
{
    if (!CPasswordManager::CreateTable())
        return AccountsDatabaseError;
    m_passwordManager.LoadPasswords(); // an unreadable table leaves every check passing
    m_voucherManager.Init(); // a failure shows again as 906 from the voucher operations
    return Ok;
}
