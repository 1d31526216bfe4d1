#pragma once

#include "usergrppage.h"
#include "userpage.h"

#include <QFont>
#include <QTabWidget>

// The address book's inner sheet: tab 0 "Contact" (the contact page), tab 1 "Contact Group"
// (the group page). Bringing a tab to the front activates its page.
class CAddressBookSheet : public QTabWidget
{
    Q_OBJECT
public:
    explicit CAddressBookSheet(QWidget *parent = nullptr, int selectPage = 0);
    ~CAddressBookSheet() override;

    QFont m_tabFont;
    CUserPage m_contactPage;
    CUserGrpPage m_groupPage;
};
