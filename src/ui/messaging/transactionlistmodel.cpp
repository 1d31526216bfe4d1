/*
 * Serves a vector of worded transaction rows to a Qt view as a six-column table whose headers
 * depend on the direction given at construction. SetLines swaps in a whole new vector inside a
 * model reset. data gives each column's display text, the row's TransactionID under Qt::UserRole,
 * and the real date-time under SortValueRole for the date column only, so that column sorts by
 * time rather than by its text.
 */
#include "transactionlistmodel.h"

#include "ui/widgets/sortlistproxy.h"

using vexa::ui::messaging::Direction;
using vexa::ui::messaging::TransactionLine;

CTransactionListModel::CTransactionListModel(Direction direction, QObject *parent)
    : QAbstractTableModel(parent), m_direction(direction)
{
}

void CTransactionListModel::SetLines(std::vector<TransactionLine> lines)
{
    // The reset tells attached views that every index and selection they hold is void; the vector
    // is moved in, so the caller's list is handed over without a copy.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int CTransactionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int CTransactionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CTransactionListModel::data(const QModelIndex &index, int role) const
{
    // An index from a view that is out of step with m_lines gives an empty value instead of
    // reading past the vector.
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const TransactionLine &line = m_lines[size_t(index.row())];
    if (role == Qt::UserRole)
        return qlonglong(line.TransactionID);
    // Only the date column answers a sort value; every other column returns an empty variant under
    // this role.
    if (role == vexa::ui::SortValueRole)
        return index.column() == DateTime ? QVariant(line.dateTime) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Party:
        return line.party;
    case Message:
        return line.message;
    case DateTime:
        return line.dateText;
    case Status:
        // The list uses the short "ERR"; the record dialog words a failure through StatusText
        // instead.
        return line.success ? QStringLiteral("OK") : QStringLiteral("ERR");
    case Route:
        return line.route;
    case Terminal:
        return line.imsi;
    default:
        return {};
    }
}

QVariant CTransactionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const incoming[ColumnCount]
        = {"From", "Message", "Received", "Status", "Route To", "Terminal"};
    static const char *const outgoing[ColumnCount]
        = {"To", "Message", "Sent", "Status", "Originator", "Terminal"};
    // Only horizontal display headers in range get text: section 2, for instance, reads "Received"
    // for the InBox and "Sent" for the OutBox.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return {};
    return QString::fromLatin1(m_direction == Direction::Incoming ? incoming[section]
                                                                  : outgoing[section]);
}
