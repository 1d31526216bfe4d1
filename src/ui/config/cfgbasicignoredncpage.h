#pragma once

#include "cfgswitchespage.h"

#include <memory>

namespace Ui {
class CCfgBasicIgnoreDNCPage;
}

// "Basic::SMS Subscription": which senders ignore a contact's SMS-subscription status
// (General.ini [IgnoreDNC]).
class CCfgBasicIgnoreDNCPage : public CCfgSwitchesPage
{
    Q_OBJECT
public:
    explicit CCfgBasicIgnoreDNCPage(QWidget *parent = nullptr);
    ~CCfgBasicIgnoreDNCPage() override;

private:
    std::unique_ptr<Ui::CCfgBasicIgnoreDNCPage> m_ui;
};
