#pragma once
// GSMTEMP placeholder
#include "cfgpage.h"
class CCfgDeviceGSMPage : public CCfgPage
{
public:
    CCfgDeviceGSMPage() : CCfgPage(vexa::ui::config::PageKind::GSMTerminal) {}
    void Apply() override {}

protected:
    void Load() override {}
};
