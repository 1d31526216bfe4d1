/*
 * Shows the outcome of validating an import before anything is stored and writes it as a text
 * report. The caller fills m_passed and m_failed, directly or through the setters, before showing
 * the dialog. Its widgets are built on the first show, so the lists at that moment are what
 * appear. Passed records show by name, sorted. Failed records show name and reason through
 * FailedModel, which reads m_failed in place. ReportText builds the report from the same two
 * vectors, and SaveReportTo encodes it and replaces the chosen file with it.
 */
#include "importreportdlg.h"

#include "addressbookui.h"
#include "platform/clock.h"
#include "platform/filereplace.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/sortlistctrl.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include <algorithm>

namespace {

// Title of both message boxes shown after saving the report.
const QString Caption = QStringLiteral("Import Result Generation");

// The failed records: name and reason, as many rows as there are.
class FailedModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the dialog's vector rather than a copy, so it reads m_failed as it is
    // at each call.
    FailedModel(const std::vector<CUser> &failed, QObject *parent)
        : QAbstractTableModel(parent), m_failed(failed)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_failed.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const CUser &record = m_failed[size_t(index.row())];
        // Column 0 is the contact's first info string (the name); column 1 is GrpIDList, which for
        // a failed record carries the reason.
        return index.column() == 0 ? record.ContactInfoStr[0] : record.GrpIDList;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Contact Name") : QStringLiteral("Reason of Failure");
    }

private:
    const std::vector<CUser> &m_failed;
};

// Each name can be read whole: the list is as wide as its longest name, up to half the screen's
// width (the failed list beside it needs room too), and scrolls sideways beyond that.
void FitLongestName(QListView *list)
{
    // The widest name, plus both frame edges and room for a vertical scroll bar, so the longest
    // name is not hidden behind the bar.
    const int longest = list->sizeHintForColumn(0) + 2 * list->frameWidth()
                        + list->verticalScrollBar()->sizeHint().width();
    // For example, a 300-pixel name on a screen 1000 pixels wide gives 300; an 800-pixel name is
    // capped at 500.
    list->setMinimumWidth(std::min(longest, list->screen()->availableGeometry().width() / 2));
}

} // namespace

CImportReportDlg::CImportReportDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("importReportDlg"));
    setWindowTitle(QStringLiteral("Import Result"));
    resize(640, 420);
}

void CImportReportDlg::SetPassedContacts(const std::vector<CUser> &contacts)
{
    m_passed = contacts;
}

void CImportReportDlg::SetFailedContacts(const std::vector<CUser> &contacts)
{
    m_failed = contacts;
}

// Building the widgets on the first show, not in the constructor, lets the caller set both lists
// after constructing the dialog.
void CImportReportDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CImportReportDlg::OnInitDialog()
{
    // The counts come from the vectors as they are now; later changes to them are not reflected in
    // the labels.
    auto *passedCount = new QLabel(QStringLiteral("Total number: %1").arg(m_passed.size()), this);
    passedCount->setObjectName(QStringLiteral("passedCount"));
    QStringList names;
    names.reserve(qsizetype(m_passed.size()));
    for (const CUser &record : m_passed)
        names << record.ContactInfoStr[0];
    // The proxy sorts only what is displayed; the report text keeps the vectors' own order.
    auto *passedNames = new QStringListModel(names, this);
    auto *sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(passedNames);
    sorted->sort(0);
    auto *passedList = new QListView(this);
    passedList->setObjectName(QStringLiteral("passedList"));
    passedList->setModel(sorted);
    // Runs after the model is set, since the width hint comes from the names the list holds.
    FitLongestName(passedList);

    auto *failedCount = new QLabel(QStringLiteral("Total number: %1").arg(m_failed.size()), this);
    failedCount->setObjectName(QStringLiteral("failedCount"));
    auto *failedList = new CSortListCtrl(this);
    failedList->setObjectName(QStringLiteral("failedList"));
    // The model is parented to the dialog, which also owns the m_failed vector it refers to.
    failedList->setModel(new FailedModel(m_failed, this));
    failedList->setColumnWidth(0, 120);
    failedList->setColumnWidth(1, 260);
    failedList->setStyleSheet(QStringLiteral("QTableView { background: rgb(250, 254, 175); }"));

    auto *proceed = new CShadeButton(QStringLiteral("Proceed"), this);
    proceed->setObjectName(QStringLiteral("proceedButton"));
    proceed->setDefault(true);
    auto *save = new CShadeButton(QStringLiteral("Save Result"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {proceed, save, cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10);

    auto *passedBox = new QGroupBox(QStringLiteral("Passed Contacts"), this);
    auto *passedLayout = new QVBoxLayout(passedBox);
    passedLayout->addWidget(passedCount);
    passedLayout->addWidget(passedList);
    auto *failedBox = new QGroupBox(QStringLiteral("Failed Contacts"), this);
    auto *failedLayout = new QVBoxLayout(failedBox);
    failedLayout->addWidget(failedCount);
    failedLayout->addWidget(failedList);
    auto *lists = new QHBoxLayout;
    // Stretch factors 1 and 2 give the failed list, with its two columns, twice the width of the
    // passed list.
    lists->addWidget(passedBox, 1);
    lists->addWidget(failedBox, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(proceed);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    layout->activate(); // the window has its size before it is placed on the screen
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(save, &QPushButton::clicked, this, &CImportReportDlg::SaveReport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Static and fed with the time from outside, so the same lists and time always give the same text.
QString CImportReportDlg::ReportText(const std::vector<CUser> &passed,
                                     const std::vector<CUser> &failed, const QDateTime &when)
{
    // Every line, the blank ones included, ends with CR LF.
    const QString end = QStringLiteral("\r\n");
    QString text;
    text += QString(50, QLatin1Char('*')) + end;
    text += QStringLiteral("* Vexa Import Address Book Report") + end;
    text += QStringLiteral("*") + end;
    text += QStringLiteral("* Generation Date: ")
            + when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + end;
    text += QString(50, QLatin1Char('*')) + end + end;
    text += QStringLiteral("PASSED CONTACTS") + end + QString(16, QLatin1Char('-')) + end;
    for (const CUser &record : passed)
        text += record.ContactInfoStr[0] + end;
    text += end + QStringLiteral("FAILED CONTACTS") + end + QString(16, QLatin1Char('-')) + end;
    // Failed lines are the name and the reason separated by one tab.
    for (const CUser &record : failed)
        text += record.ContactInfoStr[0] + QLatin1Char('\t') + record.GrpIDList + end;
    text += end + QStringLiteral("Import Address Book Summary") + end
            + QString(32, QLatin1Char('*')) + end;
    text += QStringLiteral("Total Passed Contacts : %1").arg(passed.size()) + end;
    text += QStringLiteral("Total Failed Contacts : %1").arg(failed.size()) + end;
    return text;
}

bool CImportReportDlg::SaveReportTo(const QString &path, QString &error) const
{
    // The generation date is read at the moment of saving, so two saves differ only in that line.
    const QString text = ReportText(m_passed, m_failed, vexa::platform::Clock::Now());
    // The byte-order mark comes first, then the string's UTF-16 code units, two bytes each.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The whole file is replaced with these bytes, so an existing report is overwritten, not
    // appended to.
    return vexa::platform::ReplaceFileContents(path, bytes, {}, &error);
}

void CImportReportDlg::SaveReport()
{
    const QString path = vexa::ui::ChooseFile(
        this, QStringLiteral("Save Result"), QStringLiteral("reportFileDialog"),
        {QStringLiteral("Text Document Files (*.txt)"), QStringLiteral("All Files (*)")}, true,
        QStringLiteral("txt"));
    // An empty path ends here with no file written and no message.
    if (path.isEmpty())
        return;
    QString error;
    // On failure the dialog stays open with the reason shown, so the user can pick another file.
    if (!SaveReportTo(path, error)) {
        QMessageBox::warning(this, Caption, error);
        return;
    }
    QMessageBox::information(this, Caption,
                             QStringLiteral("Import Result generated successfully!"));
}
