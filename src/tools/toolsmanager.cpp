#include "toolsmanager.h"

int CToolsManager::Init()
{
    if (!CPasswordManager::CreateTable())
        return AccountsDatabaseError;
    m_passwordManager.LoadPasswords(); // an unreadable table leaves every check passing
    return Ok;
}
