#pragma once

#include "autoresponse/campaignresult.h"

#include <QAbstractTableModel>
#include <vector>

namespace vexa::ui::votes {

// The vote result window's detailed list: one row per vote, as the engine gave them. A row's
// item data (Qt::UserRole) is the vote's ResultID; "Received" sorts by its date and time.
class VoteListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        OptionColumn,
        VoterColumn,
        ReceivedColumn,
        ValidityColumn,
        MessageColumn,
        ColumnCount
    };
    using QAbstractTableModel::QAbstractTableModel;

    void SetVotes(const std::vector<CCampaignResult> *votes); // not owned; null for none
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "%B %d, %Y %H:%M:%S" with English month names.
    static QString ReceivedText(const QDateTime &time);

private:
    const std::vector<CCampaignResult> *m_votes = nullptr;
};

// The summary list: each option and its count. A row's item data is its row index at filling
// time; "Total Vote" sorts as a number.
class VoteSummaryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row
    {
        QString option;
        long count = 0;
    };
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<Row> rows);
    const std::vector<Row> &Rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Row> m_rows;
};

} // namespace vexa::ui::votes
