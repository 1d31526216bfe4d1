#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vexa::test {

// The first column, as whole numbers, of each row the statement selects from the SQLite file,
// read through a read-only connection of its own: what a copy of a database holds, whatever
// data source the test has installed.
QList<int> SqliteNumbers(const QString &file, const QString &sql);

// Each row the statement selects, its columns joined by "|", read the same way: what another
// program's database holds while that program runs.
QStringList SqliteRows(const QString &file, const QString &sql);

} // namespace vexa::test
