/*
 * Presents a vector of survey log records as a flat, six-column table for a sortable list view.
 * SetItems replaces the whole vector inside a model reset, so views re-read every row. data
 * answers three roles: display text for each column, the raw date-times of the two date columns
 * for the sort role, and the log ID under Qt::UserRole.
 */
#include "surveylogmodel.h"

#include "surveyformrules.h"
#include "ui/widgets/sortlistproxy.h"

CSurveyLogModel::CSurveyLogModel(QObject *parent) : QAbstractTableModel(parent) {}

void CSurveyLogModel::SetItems(std::vector<CSurveyLog> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int CSurveyLogModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: any index with a valid parent has no rows or columns.
    return parent.isValid() ? 0 : int(m_items.size());
}

int CSurveyLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CSurveyLogModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index whose row is past the current item count.
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const CSurveyLog &item = m_items[size_t(index.row())];
    if (role == Qt::UserRole)
        return item.CCSurveyLogID;
    // Only the two date columns give a sort value; the other columns return an empty variant for
    // this role.
    if (role == vexa::ui::SortValueRole) {
        if (index.column() == CallReceived)
            return item.RecDate;
        if (index.column() == SMSSent)
            return item.SendOutDate;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case UCID:
        return item.UCID;
    case MobileNumber:
        return item.MobileNum;
    case CallReceived:
        return vexa::ui::survey::LogDate(item.RecDate);
    case SMSSent:
        return vexa::ui::survey::LogDate(item.SendOutDate);
    case AgentID:
        return item.AgentID;
    case Split:
        return item.Split;
    default:
        return {};
    }
}

QVariant CSurveyLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // These headers say "date/time" for the two date columns, while the export header says "date".
    static const char *const headers[ColumnCount]
        = {"UCID",    "Mobile Number", "Call received date/time", "SMS sent date/time",
           "AgentID", "Split"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return {};
    return QString::fromLatin1(headers[section]);
}
