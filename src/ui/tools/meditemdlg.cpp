/*
 * Runs the window that keeps the medication and X-ray names: OnClear refills the list from the
 * medication manager and resets the form to add mode, and choosing a name loads it into the form
 * and switches to update and delete mode. Add, Update and Delete check the form where needed, call
 * the manager, report only success, and end in OnClear, so the list is reloaded and the mode
 * returns to adding after each.
 */
#include "meditemdlg.h"

#include "accountsfill.h"
#include "core/resourcehandler.h"
#include "medicationrules.h"
#include "tools/toolsmanager.h"
#include "ui_meditemdlg.h"

#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

CMedItemDlg::CMedItemDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CMedItemDlg>())
{
    m_ui->setupUi(this);
    for (CShadeButton *button :
         {m_ui->addButton, m_ui->updateButton, m_ui->deleteButton, m_ui->clearButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    connect(m_ui->nameList, &QListWidget::itemSelectionChanged, this,
            &CMedItemDlg::OnSelectionChanged);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CMedItemDlg::OnAdd);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CMedItemDlg::OnUpdate);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CMedItemDlg::OnDelete);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CMedItemDlg::OnClear);
    // Sets the starting state: the full list, an empty form and adding enabled.
    OnClear();
}

CMedItemDlg::~CMedItemDlg() = default;

CMedicationManager &CMedItemDlg::Engine() const
{
    return CResourceHandler::GetInstance()->GetToolsManager()->GetMedicationManager();
}

void CMedItemDlg::FillNameList()
{
    // Clearing and refilling the list would report selection changes; blocked, they cannot load a
    // name into the form during the rebuild.
    const QSignalBlocker quiet(m_ui->nameList);
    m_ui->nameList->clear();
    std::vector<CMedDescEntity> names;
    Engine().GetMedicationDescList(names);
    std::vector<accounts::ListEntry> entries;
    for (const CMedDescEntity &name : names)
        entries.push_back({name.Description, name.MedicationID});
    accounts::FillSorted(*m_ui->nameList, std::move(entries));
}

void CMedItemDlg::OnClear()
{
    FillNameList();
    m_ui->nameEdit->clear();
    // The type combo's index is the MedicationType code, here Medication.
    m_ui->typeCombo->setCurrentIndex(CMedDescEntity::Medication);
    m_ui->addButton->setEnabled(true);
    m_ui->updateButton->setEnabled(false);
    m_ui->deleteButton->setEnabled(false);
    m_ui->clearButton->setEnabled(true);
}

// 0 when no item is both current and selected, which Update and Delete then pass on as the ID.
qint32 CMedItemDlg::SelectedID() const
{
    const QListWidgetItem *item = m_ui->nameList->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

void CMedItemDlg::OnSelectionChanged()
{
    const QListWidgetItem *item = m_ui->nameList->currentItem();
    // A selection cleared leaves the form and the buttons as they are.
    if (!item || !item->isSelected())
        return;
    CMedDescEntity name;
    name.MedicationID = item->data(Qt::UserRole).toInt();
    Engine().GetMedicationDesc(name);
    m_ui->nameEdit->setText(name.Description);
    m_ui->typeCombo->setCurrentIndex(name.MedicationType);
    m_ui->addButton->setEnabled(false);
    m_ui->updateButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(true);
    m_ui->clearButton->setEnabled(true);
}

QString CMedItemDlg::CheckForm() const
{
    // The name is taken as typed: spaces alone pass the empty check.
    return vexa::ui::medication::NameCheck(m_ui->nameEdit->text(),
                                           accounts::HasChosenEntry(*m_ui->typeCombo));
}

void CMedItemDlg::OnAdd()
{
    const QString error = CheckForm();
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Error in Adding records"), error);
        return;
    }
    CMedDescEntity name;
    name.MedicationType = quint8(m_ui->typeCombo->currentIndex());
    name.Description = m_ui->nameEdit->text();
    // A failed add shows no message; the form is cleared either way.
    if (Engine().AddMedicationDesc(name) == CMedicationManager::Ok)
        QMessageBox::information(this, QStringLiteral("Add records"),
                                 QStringLiteral("Record added successfully!"));
    OnClear();
}

void CMedItemDlg::OnUpdate()
{
    const QString error = CheckForm();
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Error in updating records"), error);
        return;
    }
    CMedDescEntity name;
    // The selected name's ID: the form edits the name chosen in the list.
    name.MedicationID = SelectedID();
    name.MedicationType = quint8(m_ui->typeCombo->currentIndex());
    name.Description = m_ui->nameEdit->text();
    if (Engine().UpdateMedicationDesc(name) == CMedicationManager::Ok)
        QMessageBox::information(this, QStringLiteral("Update records"),
                                 QStringLiteral("Record updated successfully!"));
    OnClear();
}

void CMedItemDlg::OnDelete()
{
    if (QMessageBox::question(this, QStringLiteral("Delete Record"),
                              QStringLiteral("Are you sure to delete this record?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Deletes the name selected now; with none selected the ID is 0.
    if (Engine().DeleteMedicationDesc(SelectedID()) == CMedicationManager::Ok)
        QMessageBox::information(this, QStringLiteral("Delete records"),
                                 QStringLiteral("Record deleted successfully!"));
    OnClear();
}
