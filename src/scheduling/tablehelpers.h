#pragma once

#include <QString>
#include <QStringList>

// The data source every scheduling table lives in.
QString SchedulingSource();

// Runs one CREATE TABLE IF NOT EXISTS (and any fixed rows) on the data source; the driver's text
// goes to *error when it fails.
bool EnsureTableSchema(const QString &dataSource, const QStringList &statements, QString *error);
