/*
 * Presents search records as a flat table. SetRecords copies the records and builds m_rows, which
 * holds one (record, item) index pair per sub-item. data and ItemID then reach the record and its
 * item through that pair, and Text builds each cell's string only when it is asked for. The
 * SortValueRole gives raw date-times for the two date columns, so sorting can follow time rather
 * than the formatted text.
 */
#include "accountslistmodel.h"

#include "accountsrules.h"
#include "ui/widgets/sortlistproxy.h"

namespace {

QString NameOf(const std::map<qint32, QString> &names, qint32 id)
{
    const auto found = names.find(id);
    // An ID missing from the map gives an empty string.
    return found == names.end() ? QString() : found->second;
}

} // namespace

CAccountsListModel::CAccountsListModel(QObject *parent) : QAbstractTableModel(parent) {}

void CAccountsListModel::SetRecords(std::vector<CAccountsItem> records,
                                    std::map<qint32, QString> accountTypes,
                                    std::map<qint32, QString> paymentTypes)
{
    // The reset brackets the swap because m_rows indexes into m_records, so views must drop every
    // old index before either vector changes.
    beginResetModel();
    m_records = std::move(records);
    m_accountTypes = std::move(accountTypes);
    m_paymentTypes = std::move(paymentTypes);
    m_rows.clear();
    // Records with 2, 0 and 3 items give the rows (0,0), (0,1), (2,0), (2,1) and (2,2); the record
    // without items gives no row.
    for (int r = 0; r < int(m_records.size()); ++r)
        for (int i = 0; i < int(m_records[r].items.size()); ++i)
            m_rows.push_back({r, i});
    endResetModel();
}

qint32 CAccountsListModel::ItemID(int row) const
{
    // A row out of range gives 0 instead of an ID.
    if (row < 0 || row >= int(m_rows.size()))
        return 0;
    return m_records[m_rows[row].record].items[m_rows[row].item].AccountsItemID;
}

int CAccountsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CAccountsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString CAccountsListModel::Text(const CAccountsItem &record, const CAccountsSubItem &item,
                                 int column) const
{
    switch (column) {
    case RefNo:
        return record.ReferenceNum;
    case Date:
        return vexa::ui::accounts::DateText(record.DateTime);
    case ClientName:
        return record.CustomerName;
    case Type:
        return NameOf(m_accountTypes, item.Type);
    case Description:
        return item.Description;
    case AmtPaid:
        // Fixed notation with two decimals: 12.5 becomes "12.50".
        return QString::number(item.AmountPaid, 'f', 2);
    case PaymentType:
        return NameOf(m_paymentTypes, record.PaymentType);
    case AssistantName:
        return record.AssistantName;
    case Remarks:
        return record.Remarks;
    case LastModified:
        return vexa::ui::accounts::DateText(record.LastModified);
    default:
        return {};
    }
}

QVariant CAccountsListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end gives an empty QVariant for every role.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const CAccountsItem &record = m_records[m_rows[index.row()].record];
    const CAccountsSubItem &item = record.items[m_rows[index.row()].item];
    switch (role) {
    case Qt::DisplayRole:
        return Text(record, item, index.column());
    case Qt::UserRole:
        return item.AccountsItemID;
    case vexa::ui::SortValueRole:
        if (index.column() == Date)
            return record.DateTime;
        if (index.column() == LastModified)
            return record.LastModified;
        // Columns other than the two dates give an empty variant for the sort role.
        return {};
    default:
        return {};
    }
}

QVariant CAccountsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The array's order must match the Column enum, because section indexes it directly.
    static const char *const headers[ColumnCount]
        = {"Ref. No.", "Date",         "Client Name",    "Type",    "Description",
           "Amt Paid", "Payment Type", "Assistant Name", "Remarks", "Last Modified"};
    // Vertical headers, other roles and sections out of range go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(headers[section]);
}
