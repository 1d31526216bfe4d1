#pragma once

#include "cfgswitchespage.h"

#include <memory>

namespace Ui {
class CCfgACPage;
}

// "Basic::Access Control": which functions ask for the access password (General.ini
// [AccessControl]). The page itself is guarded: every time it is selected it asks for the
// password, and without it the page is never shown and writes nothing.
class CCfgACPage : public CCfgSwitchesPage
{
    Q_OBJECT
public:
    explicit CCfgACPage(QWidget *parent = nullptr);
    ~CCfgACPage() override;

    // Asks for the access password; on Cancel says "You have no access rights to this
    // function!", drops what was changed on the page and keeps it from being shown or applied
    // until the password is given.
    bool Activate() override;
    bool TakesPartInApply() const override { return IsLoaded() && !m_denied; }
    bool IsDenied() const { return m_denied; }
    // A switch ticked now that was off guards nothing while no password is stored: the user is
    // first asked to set one, and without one the switch stays off.
    void Apply() override;

private:
    bool m_denied = false;
    std::unique_ptr<Ui::CCfgACPage> m_ui;
};
