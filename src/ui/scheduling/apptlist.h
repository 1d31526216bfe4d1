#pragma once

#include "scheduling/apptbookitem.h"
#include "scheduling/apptitem.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class CApptBkManager;
class CSortListCtrl;

namespace vexa::ui {

// The process's appointment book manager; null before start-up made one.
CApptBkManager *ApptBooks();
// The name of the book, empty when there is no such book (any more).
QString ApptBookName(int apptBookID);
// Only the result 0 means the appointment book manager stored the change; it has told the user
// of any other itself.
inline bool Stored(int result)
{
    return result == 0;
}
// Every appointment book, by name (case ignored), as the sorted book lists show them.
std::vector<CApptBookItem> BooksByName();
// Sorts appointments by their start, earliest first, keeping equal starts in their order.
void SortByStart(std::vector<CApptItem> &appts);

// The rows of the confirmation and history lists: one appointment each, columns "Date" ("%d %B
// %Y", sorting as a date), "Start Time", "End Time", "Appt Book", "Appt Name", "Subject"; a row's
// Qt::UserRole is its ApptID.
class ApptListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetAppointments(const std::vector<CApptItem> &appts);
    const std::vector<CApptItem> &Appointments() const { return m_appts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<CApptItem> m_appts;
    std::vector<QString> m_bookNames;
};

// The list's columns, widths and the pale yellow of both lists; the subject column's width
// differs between them.
void SetUpApptList(CSortListCtrl *list, ApptListModel *model, int subjectWidth);

} // namespace vexa::ui
