#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgDeviceHTTPSMSPage;
}

// "Device::HTTP SMS": the gateway account and its remaining credit, the sender name, the
// message type new messages start with and whether the gateway is spoken to over TLS
// (General.ini [HTTPSMS], kept by the resource handler).
//
// The credit is asked off the user-interface thread: a gateway may take its whole time-out
// (30 seconds) to answer, and the sheet stays usable meanwhile. An answer that arrives after
// the sheet closed is dropped.
class CCfgDeviceHTTPSMSPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgDeviceHTTPSMSPage(QWidget *parent = nullptr);
    ~CCfgDeviceHTTPSMSPage() override;

    void Apply() override;
    // Asks the gateway for its credit again; "Not Available" at once without a gateway.
    void RefreshCredit();

protected:
    void Load() override;

private:
    void ShowCredit(const QString &text);

    std::unique_ptr<Ui::CCfgDeviceHTTPSMSPage> m_ui;
};
