/*
 * Presents a vector of CMCItem to views as a table that SetItems replaces as a whole through a
 * model reset. Display text is formatted per column. The date columns also give their raw
 * QDateTime under SortValueRole, so sorting orders them by time rather than by text, and
 * Qt::UserRole gives the row's MCId.
 */
#include "mclistmodel.h"

#include "mcrules.h"
#include "tools/toolstexts.h"
#include "ui/widgets/sortlistproxy.h"

using vexa::tools::EnglishDate;
using vexa::tools::LongDate;

CMCListModel::CMCListModel(QObject *parent) : QAbstractTableModel(parent) {}

void CMCListModel::SetItems(std::vector<CMCItem> items)
{
    // A reset rather than row inserts, because the whole result list is replaced at once.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int CMCListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent index has no child rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

int CMCListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CMCListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid or out-of-range rows, which can come from indexes kept across a reset.
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const CMCItem &item = m_items[size_t(index.row())];
    if (role == Qt::UserRole)
        return item.MCId;
    // Columns without a date give no sort value here.
    if (role == vexa::ui::SortValueRole) {
        switch (index.column()) {
        case Date:
            return item.Date;
        case StartDate:
            return item.FromDate;
        case EndDate:
            return item.ToDate;
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case RefNo:
        return item.RefNum;
    case Date:
        return EnglishDate(item.Date, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
    case PatientName:
        // The name and NRIC are shown in one cell as "name (NRIC)".
        return QString(item.PatientName + QStringLiteral(" (") + item.NRIC + QLatin1Char(')'));
    case Type:
        return vexa::ui::mc::TypeText(item.Type);
    case NumOfDays:
        return QString::number(item.NumOfDays);
    case StartDate:
        return LongDate(item.FromDate);
    case EndDate:
        return LongDate(item.ToDate);
    case StartTime:
        return item.StartTime;
    case EndTime:
        return item.EndTime;
    default:
        return {};
    }
}

QVariant CMCListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[ColumnCount]
        = {"Ref. No.",   "Date",     "Patient Name", "Type",    "No. of Days",
           "Start Date", "End Date", "Start Time",   "End Time"};
    // Vertical headers, other roles and out-of-range sections go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(headers[section]);
}
