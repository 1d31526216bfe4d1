#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgBasicApptBkPage;
}

// "Basic::Appointment Book": the appointment book's defaults in ApptBk.ini (working hours, the
// preferred reminder time, the default reminder and priority, generated appointment names and
// the subsequent-reminder policy).
class CCfgBasicApptBkPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgBasicApptBkPage(QWidget *parent = nullptr);
    ~CCfgBasicApptBkPage() override;

    void Apply() override;

protected:
    void Load() override;

private:
    int SubsequentReminder() const;

    std::unique_ptr<Ui::CCfgBasicApptBkPage> m_ui;
};
