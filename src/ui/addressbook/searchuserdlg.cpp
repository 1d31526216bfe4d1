/*
 * Searches the address book for contacts by name or by mobile number and lists them in a
 * ContactTableModel. A double click on a row stores that row's UserID in m_nSelectedUserID and
 * accepts the dialog. ReadControls copies the radio buttons and both edits into the members before
 * every action, and WriteControls pushes the members back once, at construction. EnableEdits keeps
 * only the edit of the chosen search kind enabled.
 */
#include "searchuserdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "contacttablemodel.h"
#include "ui_searchuserdlg.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpressionValidator>

using vexa::ui::ContactTableModel;

namespace {

const QColor ResultBackground(250, 254, 175);

// The columns of a found contact: name, mobile number, gender and the first remark, each from
// the layout's field of that name (an empty column where the layout has none).
std::vector<ContactTableModel::Column> ResultColumns()
{
    // With no layout every lookup below yields -1, so all four columns stay without a field.
    const CContactInfo *layout = vexa::ui::AddressBook().ContactInfo.get();
    const auto field
        = [layout](std::initializer_list<const char *> names) -> std::optional<CContactField> {
        // Names are tried in order and the first one the layout has wins, so "Remarks 1" is
        // preferred over "Remarks".
        for (const char *name : names) {
            const int index = layout ? layout->FindFieldIndex(QLatin1String(name)) : -1;
            if (index >= 0)
                return layout->Fields[index];
        }
        return std::nullopt;
    };
    std::optional<CContactField> name;
    // The name column takes whatever field comes first in the layout rather than looking one up by
    // name.
    if (layout && !layout->Fields.isEmpty())
        name = layout->Fields.front(); // "Full Name" or "Name"
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("Mobile No."), field({"Mobile Number"})},
            {QStringLiteral("Gender"), field({"Gender"})},
            {QStringLiteral("Remarks"), field({"Remarks 1", "Remarks"})}};
}

} // namespace

CSearchUserDlg::CSearchUserDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSearchUserDlg>()),
      m_results(std::make_unique<ContactTableModel>())
{
    m_ui->setupUi(this);
    for (CShadeButton *button : {m_ui->searchButton, m_ui->exitButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    // Only digits can be typed into the mobile edit; an empty text is still allowed, and OnSearch
    // refuses it.
    m_ui->mobileEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    connect(m_ui->byNameRadio, &QRadioButton::clicked, this, &CSearchUserDlg::OnSearchByName);
    connect(m_ui->byMobileRadio, &QRadioButton::clicked, this, &CSearchUserDlg::OnSearchByMobile);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CSearchUserDlg::OnSearch);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->resultList, &QAbstractItemView::doubleClicked, this,
            &CSearchUserDlg::OnDblclkResultList);

    // Set before WriteControls so the dialog opens with the name radio checked and only the name
    // edit enabled.
    m_nSearchBy = 0;
    m_results->SetColumns(ResultColumns());
    m_ui->resultList->setModel(m_results.get());
    m_ui->resultList->verticalHeader()->hide();
    // Widths follow the column order of ResultColumns: name, mobile, gender, remarks.
    for (const auto &[column, width] : {std::pair{0, 140}, {1, 90}, {2, 60}, {3, 130}})
        m_ui->resultList->setColumnWidth(column, width);
    QPalette colours = m_ui->resultList->palette();
    colours.setColor(QPalette::Base, ResultBackground);
    m_ui->resultList->setPalette(colours);
    WriteControls();
}

CSearchUserDlg::~CSearchUserDlg() = default;

void CSearchUserDlg::ReadControls()
{
    // With neither radio checked the value is -1, which EnableEdits and OnSearch both handle as a
    // mobile search because they test only for 0.
    m_nSearchBy = m_ui->byMobileRadio->isChecked() ? 1 : m_ui->byNameRadio->isChecked() ? 0 : -1;
    m_strName = m_ui->nameEdit->text();
    m_strMobile = m_ui->mobileEdit->text();
}

void CSearchUserDlg::WriteControls()
{
    m_ui->byNameRadio->setChecked(m_nSearchBy == 0);
    m_ui->byMobileRadio->setChecked(m_nSearchBy == 1);
    m_ui->nameEdit->setText(m_strName);
    m_ui->mobileEdit->setText(m_strMobile);
    EnableEdits();
}

void CSearchUserDlg::EnableEdits()
{
    m_ui->nameEdit->setEnabled(m_nSearchBy == 0);
    m_ui->mobileEdit->setEnabled(m_nSearchBy != 0);
}

void CSearchUserDlg::OnSearchByName()
{
    ReadControls();
    EnableEdits();
}

void CSearchUserDlg::OnSearchByMobile()
{
    ReadControls();
    EnableEdits();
}

void CSearchUserDlg::OnSearch()
{
    ReadControls();
    std::vector<CUser> found;
    // An empty search text returns before Fill, so the table keeps the previous results.
    if (m_nSearchBy != 0) {
        if (m_strMobile.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Invalid Mobile Number"),
                                 QStringLiteral("Please enter valid mobile number!"));
            return;
        }
        vexa::ui::AddressBook().FindContactsByMobile(found, m_strMobile);
    } else {
        if (m_strName.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Invalid Name"),
                                 QStringLiteral("Please enter valid name!"));
            return;
        }
        vexa::ui::AddressBook().FindContactsByName(found, m_strName);
    }
    // Fill replaces the rows; an empty result clears the table and still reports the search as
    // complete.
    m_results->Fill(std::move(found));
    QMessageBox::information(this, QStringLiteral("Search Complete"),
                             QStringLiteral("Search Completed!"));
}

void CSearchUserDlg::OnDblclkResultList(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A click in any column of a row maps to that row's UserID.
    m_nSelectedUserID = m_results->UserID(index.row());
    accept();
}
