/*
 * Two read-only table models back the vote result window's lists. VoteListModel shows a vote
 * vector it does not own, one row per vote, while VoteSummaryModel keeps its own copy of option
 * and count rows. Each replaces its contents inside a model reset, so attached views and sort
 * proxies drop their rows and read again rather than index old data. Both answer Qt::UserRole with
 * an identifier, and SortValueRole with a raw value for the one column whose display text would
 * sort wrongly.
 */
#include "votelistmodels.h"

#include "tools/toolstexts.h"
#include "ui/widgets/sortlistproxy.h"

namespace vexa::ui::votes {

void VoteListModel::SetVotes(const std::vector<CCampaignResult> *votes)
{
    // The reset brackets the pointer swap so views re-read the rows. The caller keeps the vector
    // alive and calls this again whenever its contents change, since the model is told of changes
    // no other way.
    beginResetModel();
    m_votes = votes;
    endResetModel();
}

int VoteListModel::rowCount(const QModelIndex &parent) const
{
    // A null vector and any child index both give no rows, which keeps the table flat.
    return parent.isValid() || !m_votes ? 0 : int(m_votes->size());
}

int VoteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString VoteListModel::ReceivedText(const QDateTime &time)
{
    return vexa::tools::EnglishDate(time, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
}

QVariant VoteListModel::data(const QModelIndex &index, int role) const
{
    if (!m_votes || !index.isValid() || index.row() >= int(m_votes->size()))
        return {};
    const CCampaignResult &vote = (*m_votes)[size_t(index.row())];
    if (role == Qt::UserRole)
        return qint64(vote.ResultID);
    // Sorts by the QDateTime itself, because the display text begins with the month name: as text,
    // "April 02" would sort before "January 05".
    if (role == SortValueRole && index.column() == ReceivedColumn)
        return vote.Time;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case OptionColumn:
        return vote.OptionName;
    case VoterColumn:
        return vote.VoterNum;
    case ReceivedColumn:
        return ReceivedText(vote.Time);
    case ValidityColumn:
        // Any nonzero Validity reads "Valid".
        return vote.Validity ? QStringLiteral("Valid") : QStringLiteral("Invalid");
    case MessageColumn:
        return vote.Message;
    default:
        return {};
    }
}

QVariant VoteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles{QStringLiteral("Option Name"), QStringLiteral("Voter"),
                                    QStringLiteral("Received"), QStringLiteral("Validity"),
                                    QStringLiteral("Message")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void VoteSummaryModel::SetRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int VoteSummaryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VoteSummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant VoteSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    // UserRole is the index into m_rows, so a row a sort proxy has moved still maps back to its
    // Row.
    if (role == Qt::UserRole)
        return index.row();
    // The count is returned as a number so 9 sorts below 10; compared as text, "10" would come
    // before "9".
    if (role == SortValueRole && index.column() == 1)
        return qint64(row.count);
    if (role != Qt::DisplayRole)
        return {};
    return index.column() == 0 ? row.option : QString::number(row.count);
}

QVariant VoteSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Option Name") : QStringLiteral("Total Vote");
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vexa::ui::votes
