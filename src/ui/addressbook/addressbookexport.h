#pragma once

#include "addressbook/contactfield.h"
#include "addressbook/user.h"
#include "platform/progress.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <vector>

namespace vexa::ui {

// The separator choices of the address book export, by their position in the list.
enum ExportFormat
{
    ExportComma = 0,
    ExportTab = 1,
    ExportExcel = 2
};

// What one export writes: the ticked fields in list order, and the group names column.
struct ExportRequest
{
    QList<CContactField> fields;
    bool includeGroups = false;
    int format = ExportComma;
    QString path;
};

// The value of a field for a contact as the export writes it: a text as stored, a choice's text
// (empty when unset or beyond the list), a date as "dd MMMM yyyy" (empty when unset).
QString ExportValue(const CContactField &field, const CUser &contact);
// The contact's group names, each followed by ";", in its stored order; unknown groups skipped.
QString ExportGroupNames(const CUser &contact, const QHash<long, QString> &groupNames);

// One text line (without its line end): text values in quotes with inner quotes doubled, the
// others plain unless they hold the separator or a quote; every value followed by the separator.
QString ExportTextLine(const ExportRequest &request, const CUser &contact,
                       const QHash<long, QString> &groupNames);

// Writes every contact, replacing the file whole only once everything is ready. False with the
// reason when it could not be written (the old file is kept) or the progress was cancelled
// (error empty). path: the file written.
bool ExportAddressBook(const ExportRequest &request, const std::vector<CUser> &contacts,
                       const QHash<long, QString> &groupNames, platform::IProgress &progress,
                       QString &writtenPath, QString &error);

} // namespace vexa::ui
