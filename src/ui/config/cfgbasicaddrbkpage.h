#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgBasicAddrBkPage;
}

// "Basic::Address Book": the address book's AddressBook.ini settings (area code, default
// subscription, import format and sheet name, duplication check, generated user IDs).
class CCfgBasicAddrBkPage : public CCfgPage
{
    Q_OBJECT
public:
    static constexpr int ExcelFormat = 2;

    explicit CCfgBasicAddrBkPage(QWidget *parent = nullptr);
    ~CCfgBasicAddrBkPage() override;

    void Apply() override;

protected:
    void Load() override;

private:
    void EnableSheetName();

    std::unique_ptr<Ui::CCfgBasicAddrBkPage> m_ui;
};
