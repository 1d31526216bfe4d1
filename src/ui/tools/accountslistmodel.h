#pragma once

#include "tools/accountsitem.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <map>
#include <vector>

// The accounts desk's list: one row per item of the records a search returned, in their order.
// The texts are made when a row is shown, so a list of tens of thousands of rows fills at once;
// the two date columns give their date-times for sorting. Qt::UserRole holds the row's
// AccountsItemID.
class CAccountsListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        RefNo,
        Date,
        ClientName,
        Type,
        Description,
        AmtPaid,
        PaymentType,
        AssistantName,
        Remarks,
        LastModified,
        ColumnCount
    };

    explicit CAccountsListModel(QObject *parent = nullptr);

    // Shows copies of the records, naming types and payment types by the maps (empty for an ID
    // the map lacks). A record without items gives no row.
    void SetRecords(std::vector<CAccountsItem> records, std::map<qint32, QString> accountTypes,
                    std::map<qint32, QString> paymentTypes);
    qint32 ItemID(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString Text(const CAccountsItem &record, const CAccountsSubItem &item, int column) const;

    struct Row
    {
        int record;
        int item;
    };
    std::vector<CAccountsItem> m_records;
    std::vector<Row> m_rows;
    std::map<qint32, QString> m_accountTypes;
    std::map<qint32, QString> m_paymentTypes;
};
