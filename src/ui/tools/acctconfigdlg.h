#pragma once

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class CAcctConfigDlg;
}
class CToolsManager;

// Maintains the accounts engine's three reference lists: item descriptions, account types and
// payment types. The user picks a list, then adds, renames or deletes its entries; the engine's
// lists change at once.
class CAcctConfigDlg : public QDialog
{
    Q_OBJECT
public:
    enum ParameterType
    {
        Descriptions = 0,
        AccountTypes = 1,
        PaymentTypes = 2
    };

    explicit CAcctConfigDlg(QWidget *parent = nullptr);
    ~CAcctConfigDlg() override;

    int CurrentParameterType() const;

private:
    void OnClear();
    void OnSelectionChanged();
    void OnAdd();
    void OnUpdate();
    void OnDelete();
    // The name box's text, or none after telling the user it is empty.
    std::optional<QString> NameOrRefuse();
    // Clear, then the success box when the engine took the change.
    void Done(int result, const QString &text);
    qint32 SelectedID() const;
    CToolsManager &Tools() const;

    std::unique_ptr<Ui::CAcctConfigDlg> m_ui;
};
