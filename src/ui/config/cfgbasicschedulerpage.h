#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgBasicSchedulerPage;
}

// "Basic::Scheduler": what the scheduler's calendar shows by default (Scheduler.ini).
class CCfgBasicSchedulerPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgBasicSchedulerPage(QWidget *parent = nullptr);
    ~CCfgBasicSchedulerPage() override;

    void Apply() override;

protected:
    void Load() override;

private:
    std::unique_ptr<Ui::CCfgBasicSchedulerPage> m_ui;
};
