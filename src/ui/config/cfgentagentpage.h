#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgEntAgentPage;
}

// "Enterprise::Agent Settings" (agent mode): the agent's name and how it reaches its server
// (Agent.ini, kept by the external interface manager), and the state of the link.
//
// The server address is shown as it is stored and written back unchanged unless the user
// edits it; an edited address must be a dotted IPv4 address. (Splitting the stored text into
// four 8-bit numbers turned a host name into 0.0.0.0 and 300.1.1.1 into 44.1.1.1.)
class CCfgEntAgentPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgEntAgentPage(QWidget *parent = nullptr);
    ~CCfgEntAgentPage() override;

    void Apply() override;
    // Shows the link's state and last heart beat again.
    void Refresh();

protected:
    void Load() override;
    std::optional<FieldError> CheckRules() const override;

private:
    void EnableServerFields();

    QString m_storedServerIP;
    std::unique_ptr<Ui::CCfgEntAgentPage> m_ui;
};
