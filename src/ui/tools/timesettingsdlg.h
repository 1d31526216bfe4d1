#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CTimeSettingsDlg;
}
class CToolsManager;

// The tax and time settings of the accounts desk: how tax is treated, the names and rates of two
// taxes (the resource handler's settings, written to General.ini) and the day's three time slots
// (the accounts engine's). Save writes them all and closes; Cancel writes nothing.
class CTimeSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTimeSettingsDlg(QWidget *parent = nullptr);
    ~CTimeSettingsDlg() override;

private:
    void Load();
    void OnSave();
    CToolsManager *Tools() const;

    std::unique_ptr<Ui::CTimeSettingsDlg> m_ui;
};
