#pragma once

#include "platform/database.h"
#include "platform/schema.h"

#include <QString>
#include <functional>

// A table of what the server side holds for its agents: each row numbered by the database (the
// table's first column, an AutoKey), read on from the last row seen, and deleted by its number
// once it has left. The tables' own classes say what a row holds.
class CHeldRowTable
{
public:
    // Creates the table when missing, or adds the columns it lacks; false with the driver's text.
    bool EnsureTable(QString &error) const;
    vexa::platform::SqlResult Delete(qint64 id) const;

protected:
    CHeldRowTable(QString dataSource, vexa::platform::TableSpec layout);
    // Writes a row of the other columns' values, in the layout's order, and gives its number;
    // inside the caller's transaction. Columns an earlier version's table lacks are left out.
    vexa::platform::SqlResult Insert(const QVariantList &values, qint64 &id) const;
    // Every row numbered above afterID, lowest first, with every column in the layout's order.
    vexa::platform::SqlResult ReadAfter(qint64 afterID,
                                        const std::function<void(const QSqlQuery &)> &onRow) const;

private:
    QString m_dataSource;
    vexa::platform::TableSpec m_layout;
};
