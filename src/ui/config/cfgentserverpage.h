#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgEntServerPage;
}

// "Enterprise::Server Settings" (server mode): the port agents connect to and the two rules
// for incoming SMS, kept by the external interface manager in EIM.ini.
class CCfgEntServerPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgEntServerPage(QWidget *parent = nullptr);
    ~CCfgEntServerPage() override;

    void Apply() override;

protected:
    void Load() override;

private:
    std::unique_ptr<Ui::CCfgEntServerPage> m_ui;
};
