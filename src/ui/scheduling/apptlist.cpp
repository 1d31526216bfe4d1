/*
 * Offers helpers over the process's appointment book manager, plus the table model that both
 * appointment lists use. ApptBooks reaches the manager through CResourceHandler, and ApptBookName
 * and BooksByName give an empty name or list when it is null. ApptListModel keeps its own copy of
 * the appointments along with each one's book name, looked up once in SetAppointments.
 * SetUpApptList binds the model to a CSortListCtrl and sets the column widths, the first column's
 * date sorting and the colour.
 */
#include "apptlist.h"

#include "core/resourcehandler.h"
#include "scheduling/apptbkmanager.h"
#include "ui/widgets/sortlistctrl.h"

#include <QHeaderView>
#include <QLocale>
#include <algorithm>

namespace vexa::ui {

CApptBkManager *ApptBooks()
{
    return CResourceHandler::GetInstance()->GetApptBkManager();
}

QString ApptBookName(int apptBookID)
{
    CApptBookItem book;
    if (CApptBkManager *manager = ApptBooks())
        manager->GetApptBook(apptBookID, book);
    return book.ApptBookName;
}

std::vector<CApptBookItem> BooksByName()
{
    std::vector<CApptBookItem> books;
    if (CApptBkManager *manager = ApptBooks())
        manager->GetApptBookList(books);
    // The comparison ignores case, and names that differ only in case keep the manager's order.
    std::stable_sort(books.begin(), books.end(), [](const auto &a, const auto &b) {
        return a.ApptBookName.compare(b.ApptBookName, Qt::CaseInsensitive) < 0;
    });
    return books;
}

void SortByStart(std::vector<CApptItem> &appts)
{
    std::stable_sort(appts.begin(), appts.end());
}

namespace {

const char *const Heads[] = {"Date", "Start Time", "End Time", "Appt Book", "Appt Name", "Subject"};

} // namespace

void ApptListModel::SetAppointments(const std::vector<CApptItem> &appts)
{
    beginResetModel();
    m_appts = appts;
    m_bookNames.clear();
    // Names are looked up once per reset, so a book renamed later shows its old name until the
    // next SetAppointments.
    for (const CApptItem &appt : m_appts)
        m_bookNames.push_back(ApptBookName(appt.ApptBookID));
    endResetModel();
}

int ApptListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_appts.size());
}

int ApptListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(Heads));
}

QVariant ApptListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_appts.size()))
        return {};
    const CApptItem &appt = m_appts[size_t(index.row())];
    // Every column of a row gives the same ApptID, so any selected cell identifies the
    // appointment.
    if (role == Qt::UserRole)
        return appt.ApptID;
    // Sorting uses the QDate, because the displayed "dd MMMM yyyy" text would sort by day number
    // first.
    if (role == SortValueRole && index.column() == 0)
        return appt.ApptDate();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        // A fixed English locale keeps the month names the same whatever the system locale is.
        return QLocale(QLocale::English).toString(appt.ApptDate(), QStringLiteral("dd MMMM yyyy"));
    case 1:
        return QString::asprintf("%.2d:%.2d", appt.StartHour, appt.StartMinute);
    case 2:
        return QString::asprintf("%.2d:%.2d", appt.EndHour, appt.EndMinute);
    case 3:
        return m_bookNames[size_t(index.row())];
    case 4:
        return appt.ApptName;
    case 5:
        return appt.Subject;
    }
    return {};
}

QVariant ApptListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < int(std::size(Heads)))
        return QString::fromLatin1(Heads[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SetUpApptList(CSortListCtrl *list, ApptListModel *model, int subjectWidth)
{
    list->setModel(model);
    list->ColumnType[0] = SortAsDateTime;
    // Six widths, one for each entry of Heads; only the subject width varies.
    const int widths[] = {120, 65, 65, 80, 80, subjectWidth};
    for (int i = 0; i < int(std::size(widths)); ++i)
        list->setColumnWidth(i, widths[i]);
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, QColor(250, 254, 175));
    list->setPalette(colours);
}

} // namespace vexa::ui
