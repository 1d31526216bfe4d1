/*
 * Runs the window that finds MCs and time chits: OnSearch asks the tools manager by patient name
 * and NRIC, OnRetrieveAll asks for all, and both put the results in m_results and the list's
 * model. The context menu on a row stores its MCId and then prints or voids that document.
 */
#include "searchmcdlg.h"

#include "accountsfill.h"
#include "core/resourcehandler.h"
#include "mclistmodel.h"
#include "mcrules.h"
#include "tools/toolsmanager.h"
#include "toolsprintouts.h"
#include "ui_searchmcdlg.h"

#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>

namespace {

CToolsManager &Tools()
{
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

} // namespace

CSearchMCDlg::CSearchMCDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSearchMCDlg>()), m_model(new CMCListModel(this))
{
    m_ui->setupUi(this);
    vexa::ui::accounts::FillSorted(*m_ui->patientCombo, vexa::ui::accounts::ContactEntries());
    // No entry is chosen at first; the NRIC box fills only once a patient is chosen.
    m_ui->patientCombo->setCurrentIndex(-1);

    CSortListCtrl *list = m_ui->mcList;
    list->setModel(m_model);
    const int widths[CMCListModel::ColumnCount] = {80, 160, 160, 60, 80, 130, 130, 70, 70};
    for (int column = 0; column < CMCListModel::ColumnCount; ++column)
        list->setColumnWidth(column, widths[column]);
    // These three columns sort by the model's date-time rather than their texts.
    for (const int column : {CMCListModel::Date, CMCListModel::StartDate, CMCListModel::EndDate})
        list->ColumnType[column] = vexa::ui::SortAsDateTime;
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(250, 254, 175));
    list->setPalette(palette);

    const auto showNric
        = [this] { m_ui->nricEdit->setText(vexa::ui::mc::ChosenPatientNric(*m_ui->patientCombo)); };
    // The NRIC follows both a chosen entry and typed text, so typing over a chosen name clears it.
    connect(m_ui->patientCombo, &QComboBox::currentIndexChanged, this, showNric);
    connect(m_ui->patientCombo, &QComboBox::editTextChanged, this, showNric);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CSearchMCDlg::OnSearch);
    connect(m_ui->retrieveAllButton, &QPushButton::clicked, this, &CSearchMCDlg::OnRetrieveAll);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CSearchMCDlg::reject);
    connect(list, &QWidget::customContextMenuRequested, this, &CSearchMCDlg::OnListContextMenu);
}

CSearchMCDlg::~CSearchMCDlg() = default;

void CSearchMCDlg::OnSearch()
{
    m_results.clear();
    // The search takes the combo's text as typed and the NRIC box as shown, chosen entry or not.
    Tools().SearchMCs(m_ui->patientCombo->currentText(), m_ui->nricEdit->text(), m_results);
    ShowResults();
}

void CSearchMCDlg::OnRetrieveAll()
{
    m_results.clear();
    Tools().GetAllMCs(m_results);
    ShowResults();
}

void CSearchMCDlg::ShowResults()
{
    m_model->SetItems(m_results);
}

void CSearchMCDlg::OnListContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_ui->mcList->indexAt(pos);
    if (!index.isValid())
        return;
    // The row's UserRole holds its MCId, chosen before the menu shows so the command acts on that
    // row.
    m_selectedMCId = index.data(Qt::UserRole).toInt();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mcListMenu"));
    menu.addAction(QStringLiteral("Print MC/Time Chit"))->setData(int(PrintCommand));
    menu.addAction(QStringLiteral("Void MC/Time Chit"))->setData(int(VoidCommand));
    if (const QAction *chosen = menu.exec(m_ui->mcList->viewport()->mapToGlobal(pos)))
        OnListCommand(chosen->data().toInt());
}

void CSearchMCDlg::OnListCommand(int command)
{
    if (command == PrintCommand)
        PrintSelected();
    else if (command == VoidCommand)
        VoidSelected();
}

void CSearchMCDlg::PrintSelected()
{
    // The document is looked up among the last results by MCId; if none matches, nothing prints.
    const auto found = std::find_if(m_results.begin(), m_results.end(),
                                    [this](const CMCItem &i) { return i.MCId == m_selectedMCId; });
    // A void document is not printed.
    if (found == m_results.end() || found->Type >= CMCItem::Void)
        return;
    vexa::ui::PreviewAndPrint(this, vexa::ui::MCPrintout(*found));
}

void CSearchMCDlg::VoidSelected()
{
    // Only success is reported; the list is not searched again, so the row keeps its old type
    // until the next search.
    if (Tools().VoidMC(m_selectedMCId) == CAccountsManager::Ok)
        QMessageBox::information(this, QStringLiteral("Void MC/Time Chit"),
                                 QStringLiteral("MC/Time Chit voided successfully!"));
}
