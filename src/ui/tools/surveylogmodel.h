#pragma once

#include "tools/surveylog.h"

#include <QAbstractTableModel>
#include <vector>

// The survey SMS log as listed: one row per SMS sent, in table order. The two date columns give
// their date-times for sorting; Qt::UserRole holds the row's log ID.
class CSurveyLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        UCID,
        MobileNumber,
        CallReceived,
        SMSSent,
        AgentID,
        Split,
        ColumnCount
    };

    explicit CSurveyLogModel(QObject *parent = nullptr);

    void SetItems(std::vector<CSurveyLog> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<CSurveyLog> m_items;
};
