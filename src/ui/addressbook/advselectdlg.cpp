/*
 * The advanced contact search dialog. A grid of criteria rows (field, search type, parameter)
 * builds a query for the engine, and the matching IDs fill a sortable list of full contacts. The
 * user can end the dialog with every result, with the selected rows, or with one double-clicked
 * row; each way leaves the chosen recipients in m_results. The list can also be exported to a
 * workbook. Row 0 of the grid is its header. Choosing a field rebuilds that row's search-type list
 * and parameter cell to suit the field's type. The searchable fields are read from the engine's
 * layout once, in the constructor.
 */
#include "advselectdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "contacttablemodel.h"
#include "core/spreadsheet.h"
#include "ui/widgets/fitcolumns.h"
#include "ui/widgets/sortlistproxy.h"
#include "ui/widgets/workbookexport.h"
#include "ui_advselectdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

using vexa::ui::ContactTableModel;

namespace {

const QColor HeaderBackground(124, 124, 124);
// Indexed by the grid's columns: FieldNameCol, SearchTypeCol, ParameterCol.
const QColor ColumnBackground[CAdvSelectDlg::CriteriaCols]
    = {QColor(138, 146, 196), QColor(186, 223, 224), QColor(192, 235, 232)};
const QColor GridBackground(190, 197, 135);
const QColor ResultBackground(250, 254, 175);
constexpr int CriteriaWidths[CAdvSelectDlg::CriteriaCols] = {135, 180, 170};
constexpr int ResultColumnWidth = 120;

QComboBox *NewCriterionCombo(const QColor &background)
{
    auto *combo = new QComboBox; // a drop-down list: only listed texts, or nothing
    combo->setStyleSheet(QStringLiteral("QComboBox { background: %1; }").arg(background.name()));
    return combo;
}

} // namespace

CAdvSelectDlg::CAdvSelectDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAdvSelectDlg>()),
      m_resultModel(std::make_unique<ContactTableModel>())
{
    m_ui->setupUi(this);
    for (CShadeButton *button :
         {m_ui->searchButton, m_ui->clearCriteriaButton, m_ui->selectAllButton,
          m_ui->selectedContactsButton, m_ui->clearEntriesButton, m_ui->exportButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CAdvSelectDlg::RunAdvancedSearch);
    connect(m_ui->clearCriteriaButton, &QPushButton::clicked, this,
            &CAdvSelectDlg::OnClearCriteria);
    connect(m_ui->selectAllButton, &QPushButton::clicked, this, &CAdvSelectDlg::OnSelectAll);
    connect(m_ui->selectedContactsButton, &QPushButton::clicked, this,
            &CAdvSelectDlg::OnSelectedContacts);
    connect(m_ui->clearEntriesButton, &QPushButton::clicked, this, &CAdvSelectDlg::OnClearEntries);
    connect(m_ui->exportButton, &QPushButton::clicked, this, &CAdvSelectDlg::ExportFoundContacts);
    connect(m_ui->resultList, &QAbstractItemView::doubleClicked, this,
            &CAdvSelectDlg::OnResultDblClk);
    m_ui->resultList->setModel(m_resultModel.get());
    // Order matters: LoadSearchFields fills m_fieldNames and m_nFieldCount, which InitCriteriaGrid
    // and InitResultList both read.
    LoadSearchFields();
    InitCriteriaGrid();
    InitResultList();
}

CAdvSelectDlg::~CAdvSelectDlg() = default;

CBaseAddrBkManager &CAdvSelectDlg::AddrBk() const
{
    return vexa::ui::AddressBook();
}

const CContactInfo *CAdvSelectDlg::Layout() const
{
    return AddrBk().ContactInfo.get();
}

void CAdvSelectDlg::showEvent(QShowEvent *event)
{
    // Runs only on the first show, after the caller has had the chance to set m_mode.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CAdvSelectDlg::OnInitDialog()
{
    // The two select buttons are enabled only when m_mode is 2.
    const bool selection = m_mode == 2;
    m_ui->selectAllButton->setEnabled(selection);
    m_ui->selectedContactsButton->setEnabled(selection);
    m_ui->countLabel->clear();
}

void CAdvSelectDlg::LoadSearchFields()
{
    m_fieldNames.clear();
    m_fieldTypes.clear();
    const CContactInfo *layout = Layout();
    // With no layout there are no fields, so the combos and the result columns stay empty.
    m_nFieldCount = layout ? layout->FieldCount : 0;
    for (int i = 0; i < m_nFieldCount; ++i) {
        const CContactField &field = layout->Fields[i];
        // Only searchable fields are offered. m_fieldNames and m_fieldTypes grow together, so
        // position i in both refers to the same field.
        if (field.Searchable) {
            m_fieldNames << field.Name;
            m_fieldTypes.push_back(unsigned(field.Type));
        }
    }
}

void CAdvSelectDlg::InitCriteriaGrid()
{
    QTableWidget *grid = m_ui->criteriaGrid;
    grid->setRowCount(CriteriaRows);
    grid->setColumnCount(CriteriaCols);
    grid->horizontalHeader()->hide(); // row 0 is the grid's own header row
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setShowGrid(true);
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Base, GridBackground);
    grid->setPalette(colours);
    const char *titles[CriteriaCols] = {"Field Name", "Search Type", "Parameter"};
    for (int column = 0; column < CriteriaCols; ++column) {
        grid->setColumnWidth(column, CriteriaWidths[column]);
        auto *title = new QTableWidgetItem(QLatin1String(titles[column]));
        title->setFlags(Qt::ItemIsEnabled); // read-only
        title->setBackground(HeaderBackground);
        title->setForeground(Qt::white);
        grid->setItem(0, column, title);
    }
    for (int row = 1; row < CriteriaRows; ++row) {
        QComboBox *field = NewCriterionCombo(ColumnBackground[FieldNameCol]);
        field->addItems(m_fieldNames);
        // Starting at -1 means no field is chosen, so the row is left out of the search until one
        // is picked.
        field->setCurrentIndex(-1);
        grid->setCellWidget(row, FieldNameCol, field);
        // row is captured by value, so each combo reports its own row.
        connect(field, &QComboBox::currentIndexChanged, this, [this, row] { OnFieldChosen(row); });
        QComboBox *type = NewCriterionCombo(ColumnBackground[SearchTypeCol]);
        grid->setCellWidget(row, SearchTypeCol, type);
        // Every parameter cell starts as a plain text cell.
        SetParameterKind(row, false, {});
    }
}

void CAdvSelectDlg::InitResultList()
{
    CSortListCtrl *list = m_ui->resultList;
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, ResultBackground);
    list->setPalette(colours);
    const CContactInfo *layout = Layout();
    // The result columns take the first m_nFieldCount layout fields, searchable or not.
    const QList<CContactField> fields
        = layout ? layout->Fields.mid(0, m_nFieldCount) : QList<CContactField>();
    m_resultModel->SetFieldColumns(fields);
    for (int column = 0; column < int(fields.size()); ++column) {
        list->setColumnWidth(column, ResultColumnWidth);
        // Columns beyond MaxColumns keep the list's default sort kind.
        if (column < CSortListCtrl::MaxColumns)
            list->ColumnType[size_t(column)] = fields[column].Type == FieldDate
                                                   ? vexa::ui::SortAsDateTime
                                                   : vexa::ui::SortAsText;
    }
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
}

QComboBox *CAdvSelectDlg::CriterionCombo(int row, int column) const
{
    return qobject_cast<QComboBox *>(m_ui->criteriaGrid->cellWidget(row, column));
}

QString CAdvSelectDlg::CriterionText(int row, int column) const
{
    // A combo with nothing chosen reads as empty, like an empty cell, so FindContacts treats the
    // row as unfinished.
    if (const QComboBox *combo = CriterionCombo(row, column))
        return combo->currentIndex() < 0 ? QString() : combo->currentText();
    const QTableWidgetItem *cell = m_ui->criteriaGrid->item(row, column);
    return cell ? cell->text() : QString();
}

// The Parameter cell becomes a text cell, or a drop-down list of the choices; its text stays
// where the new kind can hold it.
void CAdvSelectDlg::SetParameterKind(int row, bool choice, const QStringList &choices)
{
    QTableWidget *grid = m_ui->criteriaGrid;
    // Read before the widget is removed, because CriterionText prefers a combo over the cell
    // underneath.
    const QString text = CriterionText(row, ParameterCol);
    grid->removeCellWidget(row, ParameterCol);
    // In choice mode the cell's own text is cleared and the combo on top holds the value. indexOf
    // gives -1 when the old text is not a choice, so the combo starts empty; a text "Gold" stays
    // selected when "Gold" is among the new choices.
    auto *cell = new QTableWidgetItem(choice ? QString() : text);
    cell->setBackground(ColumnBackground[ParameterCol]);
    grid->setItem(row, ParameterCol, cell);
    if (choice) {
        QComboBox *combo = NewCriterionCombo(ColumnBackground[ParameterCol]);
        combo->addItems(choices);
        combo->setCurrentIndex(int(choices.indexOf(text)));
        grid->setCellWidget(row, ParameterCol, combo);
    }
}

void CAdvSelectDlg::OnFieldChosen(int row)
{
    // The chosen name gives its position among the searchable fields, used for the type;
    // FindFieldIndex gives its index in the full layout, used for the choices.
    const int position = int(m_fieldNames.indexOf(CriterionText(row, FieldNameCol)));
    const CContactInfo *layout = Layout();
    if (position < 0 || !layout)
        return;
    const int index = layout->FindFieldIndex(m_fieldNames[position]);
    QComboBox *type = CriterionCombo(row, SearchTypeCol);
    type->clear();
    switch (m_fieldTypes[size_t(position)]) {
    case FieldChoice:
        type->addItems(layout->GetIntSearchAlgoNames());
        // A field missing from the layout gives an empty choice list.
        SetParameterKind(row, true, index >= 0 ? layout->Fields[index].Choices : QStringList());
        break;
    case FieldDate:
        type->addItems(layout->GetDateSearchAlgoNames());
        SetParameterKind(row, false, {});
        break;
    default:
        type->addItems(layout->GetTextSearchAlgoNames());
        SetParameterKind(row, false, {});
        break;
    }
    type->setCurrentIndex(-1); // the search type starts empty; the parameter keeps its text
}

void CAdvSelectDlg::FindContacts()
{
    m_results.clear();
    CAdvContactQuery query;
    const CContactInfo *layout = Layout();
    // Without a layout the loop never runs, so the query stays empty.
    for (int row = 1; row < CriteriaRows && layout; ++row) {
        const QString field = CriterionText(row, FieldNameCol);
        const QString algo = CriterionText(row, SearchTypeCol);
        if (field.isEmpty() || algo.isEmpty())
            continue; // an unfinished row is left out
        int type = 0, column = 0;
        layout->GetFieldTypeAndColumn(field, type, column);
        QString parameter = CriterionText(row, ParameterCol);
        if (type == FieldChoice) {
            const int index = layout->FindFieldIndex(field);
            const long position
                = index >= 0 ? long(layout->Fields[index].Choices.indexOf(parameter)) : -1;
            // A choice is sent as its index in text form. An empty parameter, or a text not in the
            // list, gives "-1"; with choices {Red, Green}, "Green" gives "1".
            parameter = QString::number(parameter.isEmpty() ? -1 : position);
        }
        query.Add(field, algo, parameter, type, column);
    }
    CBaseAddrBkManager &addrBk = AddrBk();
    addrBk.RunAdvContactQuery(query, m_results);
    // One copy of the address book serves every found row, whichever engine answers.
    std::vector<CUser> contacts;
    addrBk.GetAllContacts(contacts);
    QHash<long, int> positions;
    positions.reserve(qsizetype(contacts.size()));
    // Walking backwards lets earlier contacts overwrite later ones, so with a duplicate UserID the
    // first occurrence wins.
    for (int i = int(contacts.size()) - 1; i >= 0; --i)
        positions.insert(contacts[size_t(i)].UserID, i);
    std::vector<CUser> found;
    found.reserve(m_results.size());
    for (const CRecipient &result : m_results) {
        const int at = positions.value(result.RecipientID, -1);
        if (at >= 0) {
            found.push_back(contacts[size_t(at)]);
        } else {
            found.emplace_back(); // gone since the query: listed empty, as the engine has nothing
            found.back().UserID = result.RecipientID;
        }
    }
    m_resultModel->Fill(std::move(found));
    vexa::ui::FitColumnsToContents(
        m_ui->resultList,
        std::vector<int>(size_t(m_resultModel->columnCount()), ResultColumnWidth));
    // The count is taken from m_results, so it includes results listed empty.
    m_ui->countLabel->setText(
        QStringLiteral("[%1 contacts found.]").arg(QString::number(m_results.size())));
}

void CAdvSelectDlg::RunAdvancedSearch()
{
    FindContacts();
    // The message is shown even when nothing was found.
    QMessageBox::information(this, QStringLiteral("Advanced Contact Search"),
                             QStringLiteral("Search Completed!"));
}

void CAdvSelectDlg::OnClearCriteria()
{
    for (int row = 1; row < CriteriaRows; ++row)
        for (int column = 0; column < CriteriaCols; ++column) {
            if (QComboBox *combo = CriterionCombo(row, column)) {
                // The blocker keeps OnFieldChosen from rebuilding the row, so the type list and
                // the parameter kind stay as they were and only the choices are cleared.
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(-1);
            } else if (QTableWidgetItem *cell = m_ui->criteriaGrid->item(row, column)) {
                cell->setText(QString());
            }
        }
}

void CAdvSelectDlg::OnClearEntries()
{
    m_resultModel->Clear();
    m_results.clear();
}

void CAdvSelectDlg::OnSelectAll()
{
    // Ends the dialog with m_results exactly as the last search left it.
    accept();
}

void CAdvSelectDlg::OnSelectedContacts()
{
    m_results.clear();
    CSortListCtrl *list = m_ui->resultList;
    const QItemSelectionModel *selection = list->selectionModel();
    // Rows are walked in the view's sorted order, so m_results follows that order. SourceRow maps
    // each row back to the model, so the ID still matches after sorting.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (selection->isRowSelected(row, {}))
            m_results.emplace_back(CRecipient::Contact,
                                   m_resultModel->UserID(list->SourceRow(row)));
    accept();
}

void CAdvSelectDlg::OnResultDblClk(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The double-clicked contact becomes the only result.
    m_selectedUserID = m_resultModel->UserID(m_ui->resultList->SourceRow(index.row()));
    m_results = {CRecipient(CRecipient::Contact, m_selectedUserID)};
    accept();
}

// Enter, while no push button has the focus and no cell is being edited, ends the dialog with
// the result as the last search left it, as "Select All" does.
void CAdvSelectDlg::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Enter ends the dialog here. When a push button has the focus, the default
    // handling runs, and Enter presses that button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier
        && !qobject_cast<QPushButton *>(QApplication::focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QStringList CAdvSelectDlg::ExportHeaders(const QList<CContactField> &fields)
{
    QStringList headers;
    for (const CContactField &field : fields)
        headers << field.Name;
    // Unlike ExportAddressBook, this export always adds the group column.
    headers << QStringLiteral("Contact Group");
    return headers;
}

QStringList CAdvSelectDlg::ExportRow(const QList<CContactField> &fields, const CUser &contact,
                                     const QHash<long, QString> &groupNames)
{
    // Built once; the English locale writes English month names whatever the system locale is.
    static const QLocale english(QLocale::English);
    QStringList row;
    for (const CContactField &field : fields) {
        if (field.Type == FieldDate) {
            const QDateTime &date = contact.GetDateColumn(unsigned(field.Column));
            row << (date.isValid() ? english.toString(date.date(), QStringLiteral("dd MMMM yyyy"))
                                   : QString());
        } else {
            row << ContactTableModel::FieldText(field, contact);
        }
    }
    QString groups;
    // Builds the group names the same way as ExportGroupNames: known groups in stored order, each
    // followed by ";".
    for (long grpID : contact.GrpIDs)
        if (const auto name = groupNames.constFind(grpID); name != groupNames.constEnd())
            groups += *name + QLatin1Char(';');
    row << groups;
    return row;
}

bool CAdvSelectDlg::ExportTo(const QString &path, QString &error)
{
    const CContactInfo *layout = Layout();
    const QList<CContactField> fields
        = layout ? layout->Fields.mid(0, m_nFieldCount) : QList<CContactField>();
    std::vector<CUser> contacts;
    contacts.reserve(size_t(m_resultModel->rowCount()));
    // Contacts are taken in model order, so the file follows the model rather than the view's
    // sort.
    for (int row = 0; row < m_resultModel->rowCount(); ++row)
        contacts.push_back(m_resultModel->Contact(row));
    QHash<long, QString> groupNames;
    {
        std::vector<CUserGrp> groups;
        AddrBk().GetAllGroups(groups);
        // When two groups share an ID, the first one keeps the name.
        for (const CUserGrp &group : groups)
            if (!groupNames.contains(group.GrpID))
                groupNames.insert(group.GrpID, group.Name);
    }
    // Row i is built only when the writer asks for it, from contacts[i] and the group table.
    return vexa::ui::ExportWorkbookRows(
        this, QStringLiteral("Export Address Book"), QStringLiteral("Exporting contacts..."), path,
        ExportHeaders(fields), int(contacts.size()),
        [&](int i) { return ExportRow(fields, contacts[size_t(i)], groupNames); }, error);
}

void CAdvSelectDlg::ExportFoundContacts()
{
    const QString path
        = vexa::ui::ChooseExportWorkbook(this, QStringLiteral("Export Address Book"));
    // An empty path means the user cancelled the chooser.
    if (path.isEmpty())
        return;
    QString error;
    // On success the message shows both the chosen path and the workbook file actually written; a
    // failure with no error text shows no message.
    if (ExportTo(path, error))
        QMessageBox::information(
            this, QStringLiteral("Export Address Book"),
            vexa::ui::SavedAsText(QStringLiteral("Address Book exported successfully!"), path,
                                  CSpreadSheet::WorkbookFileFor(path)));
    else if (!error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Export Address Book"), error.trimmed());
}
