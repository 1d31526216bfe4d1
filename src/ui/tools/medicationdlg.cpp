/*
 * Runs the medication records window: the constructor sets up the list and its model, wires the
 * controls and runs a first search for today's records of all types. OnSearch turns the controls
 * into m_query and, when the check passes, RefreshList asks the medication manager for the records
 * and hands them to the model. m_records keeps the last results, and m_selectedRecordID, set by a
 * double-click or the context menu, picks the record that Modify and Delete work on.
 */
#include "medicationdlg.h"

#include "accountsfill.h"
#include "addmeddlg.h"
#include "core/resourcehandler.h"
#include "medicationlistmodel.h"
#include "medicationrules.h"
#include "meditemdlg.h"
#include "platform/clock.h"
#include "tools/toolsmanager.h"
#include "ui_medicationdlg.h"

#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

CMedicationDlg::CMedicationDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CMedicationDlg>()),
      m_model(new CMedicationListModel(this)), m_from(vexa::platform::Clock::Now()), m_to(m_from)
{
    m_ui->setupUi(this);
    for (CShadeButton *button :
         {m_ui->searchButton, m_ui->addRecordButton, m_ui->manageItemsButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);

    CSortListCtrl *list = m_ui->recordList;
    list->setModel(m_model);
    // One width per column, in the model's column order: Date, Patient Name, NRIC, Type,
    // Description.
    const int widths[CMedicationListModel::ColumnCount] = {140, 160, 80, 70, 220};
    for (int column = 0; column < CMedicationListModel::ColumnCount; ++column)
        list->setColumnWidth(column, widths[column]);
    list->ColumnType[CMedicationListModel::Date] = vexa::ui::SortAsDateTime;
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(250, 254, 175));
    list->setPalette(palette);

    m_ui->fromDateEdit->setDate(m_from.date());
    m_ui->toDateEdit->setDate(m_to.date());
    // Only the date part of m_from and m_to changes; the time each held since construction stays.
    connect(m_ui->fromDateEdit, &QDateEdit::dateChanged, this,
            [this](const QDate &date) { m_from.setDate(date); });
    connect(m_ui->toDateEdit, &QDateEdit::dateChanged, this,
            [this](const QDate &date) { m_to.setDate(date); });
    for (QRadioButton *radio : {m_ui->todayRadio, m_ui->monthRadio, m_ui->customRadio})
        connect(radio, &QRadioButton::toggled, this, &CMedicationDlg::OnPeriodChanged);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CMedicationDlg::OnSearch);
    connect(m_ui->addRecordButton, &QPushButton::clicked, this, &CMedicationDlg::OnAddRecord);
    connect(m_ui->manageItemsButton, &QPushButton::clicked, this, &CMedicationDlg::OnManageItems);
    connect(list, &QAbstractItemView::doubleClicked, this, &CMedicationDlg::OnListDoubleClicked);
    connect(list, &QWidget::customContextMenuRequested, this, &CMedicationDlg::OnListContextMenu);

    // toggled fires only on a change, so the call below sets the pickers' enabled state even when
    // the radio was checked already.
    m_ui->todayRadio->setChecked(true);
    OnPeriodChanged();
    accounts::FillSorted(*m_ui->patientCombo, accounts::ContactEntries());
    m_ui->patientCombo->setCurrentIndex(-1);
    // The combo's index doubles as the record type code (see OnSearch), so this selects the
    // all-records entry.
    m_ui->recordTypeCombo->setCurrentIndex(CMedicationQuery::AllRecords);
    OnSearch();
}

CMedicationDlg::~CMedicationDlg() = default;

CMedicationManager &CMedicationDlg::Engine() const
{
    return CResourceHandler::GetInstance()->GetToolsManager()->GetMedicationManager();
}

void CMedicationDlg::OnPeriodChanged()
{
    // The From and To controls are usable only for a custom period; their dates are kept while
    // disabled.
    const bool custom = m_ui->customRadio->isChecked();
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->fromLabel), static_cast<QWidget *>(m_ui->toLabel),
          static_cast<QWidget *>(m_ui->fromDateEdit), static_cast<QWidget *>(m_ui->toDateEdit)})
        control->setEnabled(custom);
}

void CMedicationDlg::OnSearch()
{
    // Month wins over custom, and with neither checked the period is today.
    m_query.QueryType = m_ui->monthRadio->isChecked()    ? CMedicationQuery::CurrentMonth
                        : m_ui->customRadio->isChecked() ? CMedicationQuery::Customized
                                                         : CMedicationQuery::Today;
    // Both dates go into the query whatever the period; SearchCheck compares them only for a
    // custom one.
    m_query.FromDate = m_from;
    m_query.ToDate = m_to;
    const bool typeChosen = accounts::HasChosenEntry(*m_ui->recordTypeCombo);
    // With no type chosen RecordType becomes 0, and SearchCheck below refuses the search.
    m_query.RecordType = quint8(typeChosen ? m_ui->recordTypeCombo->currentIndex() : 0);
    // A name typed over the list is no patient: no patient filter.
    const bool patientChosen = accounts::HasChosenEntry(*m_ui->patientCombo);
    m_query.PatientID = patientChosen ? m_ui->patientCombo->currentData().toInt() : -1;
    m_query.PatientName = patientChosen ? m_ui->patientCombo->currentText() : QString();

    // SearchCheck reports the period order before the record type, so only the first failing check
    // is shown.
    const QString error = vexa::ui::medication::SearchCheck(
        m_query.QueryType == CMedicationQuery::Customized, m_from, m_to, typeChosen);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Invalid search parameters"), error);
        return;
    }
    RefreshList();
}

// Reruns m_query as last stored, not the controls, so edits and deletes keep the list's current
// search.
void CMedicationDlg::RefreshList()
{
    m_records.clear();
    Engine().QueryMedications(m_query, m_records);
    // The model builds its texts now, item names included, from these records.
    m_model->SetRecords(m_records, Engine());
}

void CMedicationDlg::OnAddRecord()
{
    CAddMedDlg editor(this);
    // The editor stays open after a Save: whatever it stored is listed when it closes.
    if (editor.exec() == QDialog::Accepted || editor.SavedAny())
        RefreshList();
}

// The records list is not refreshed here: names renamed or deleted show in it only after its next
// refresh.
void CMedicationDlg::OnManageItems()
{
    CMedItemDlg names(this);
    names.exec();
}

void CMedicationDlg::OnListDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The row's UserRole holds its MedicationRecordID; ModifyRecord finds the record by it in
    // m_records.
    m_selectedRecordID = index.data(Qt::UserRole).toInt();
    ModifyRecord();
}

void CMedicationDlg::OnListContextMenu(const QPoint &pos)
{
    // Only a click on a row opens the menu; its record is chosen before the menu shows, so the
    // command acts on it.
    const QModelIndex index = m_ui->recordList->indexAt(pos);
    if (!index.isValid())
        return;
    m_selectedRecordID = index.data(Qt::UserRole).toInt();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("recordListMenu"));
    menu.addAction(QStringLiteral("Modify"))->setData(int(ModifyCommand));
    menu.addAction(QStringLiteral("Delete"))->setData(int(DeleteCommand));
    if (const QAction *chosen = menu.exec(m_ui->recordList->viewport()->mapToGlobal(pos)))
        OnListCommand(chosen->data().toInt());
}

void CMedicationDlg::OnListCommand(int command)
{
    if (command == ModifyCommand)
        ModifyRecord();
    else if (command == DeleteCommand)
        DeleteRecord();
}

void CMedicationDlg::ModifyRecord()
{
    // The ID is looked up among the last results; if none matches, no editor opens.
    const auto found
        = std::find_if(m_records.begin(), m_records.end(), [this](const CMedicationEntity &r) {
              return r.MedicationRecordID == m_selectedRecordID;
          });
    if (found == m_records.end())
        return;
    CAddMedDlg editor(this);
    editor.SetRecord(*found);
    editor.exec();
    // The list is refreshed whatever the editor's result, as it may have saved.
    RefreshList();
}

void CMedicationDlg::DeleteRecord()
{
    if (QMessageBox::question(this, QStringLiteral("Delete item"),
                              QStringLiteral("Are you sure to delete this item?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int result = Engine().DeleteMedication(m_selectedRecordID);
    // The list is refreshed before the message and whatever the result; a failed delete shows no
    // message.
    RefreshList();
    if (result == CMedicationManager::Ok)
        QMessageBox::information(this, QStringLiteral("Delete Record"),
                                 QStringLiteral("Record deleted succssfully!"));
}
