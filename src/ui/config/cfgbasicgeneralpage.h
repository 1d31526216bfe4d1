#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgBasicGeneralPage;
}

// "Basic::General": start-up display, title, the period in which no SMS is sent, the beep,
// referral points and the letterhead, all kept by the resource handler in General.ini.
class CCfgBasicGeneralPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgBasicGeneralPage(QWidget *parent = nullptr);
    ~CCfgBasicGeneralPage() override;

    void Apply() override;

protected:
    void Load() override;

private:
    int StartMode() const;

    std::unique_ptr<Ui::CCfgBasicGeneralPage> m_ui;
};
