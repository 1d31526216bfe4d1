#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CMedItemDlg;
}
class CMedicationManager;

// Keeps the list of medication and X-ray names the records' items point to: add, rename or
// retype, and delete a name.
class CMedItemDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMedItemDlg(QWidget *parent = nullptr);
    ~CMedItemDlg() override;

    void FillNameList();
    void OnClear();

private:
    CMedicationManager &Engine() const;
    void OnSelectionChanged();
    void OnAdd();
    void OnUpdate();
    void OnDelete();
    // The check's text for the form as it stands; empty when it passes.
    QString CheckForm() const;
    qint32 SelectedID() const;

    std::unique_ptr<Ui::CMedItemDlg> m_ui;
};
