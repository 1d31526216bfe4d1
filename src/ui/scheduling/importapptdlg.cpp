/*
 * Shows a delimited file as a grid whose first row the user fills with each column's meaning,
 * collects settings shared by every appointment, and imports. On the first show the dialog loads
 * its defaults and reads the file set by SetFilePath into ImportGridModel. HeaderDelegate then
 * offers a drop-down of names in row 0. On Import the form becomes a Settings record, and the
 * grid's Mapping and rows go to an Importer that runs under a progress window. A report is written
 * when its box is checked, and the dialog accepts only when the run returns 0.
 */
#include "importapptdlg.h"

#include "apptimport.h"
#include "apptlist.h"
#include "pageforms.h"

#include "core/delimitedtext.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/choosedirdlg.h"
#include "ui/widgets/colorpickercb.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/shadebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace vexa::ui::apptimport;

namespace vexa::ui {

// Rebuilds the whole grid inside a model reset so that attached views drop their old rows. Every
// line is split into fields, and the header row restarts empty at the width CountColumns gives for
// all the lines, so earlier column choices are lost.
void ImportGridModel::SetLines(const QStringList &lines)
{
    beginResetModel();
    m_rows.clear();
    for (const QString &line : lines)
        m_rows.push_back(SplitFields(line));
    m_columns = CountColumns(lines);
    m_header = QStringList(m_columns, QString());
    endResetModel();
}

void ImportGridModel::SetHeader(int column, const QString &name)
{
    // Goes through setData so the view receives dataChanged, just as it does after a choice from
    // the drop-down.
    setData(index(0, column), name, Qt::EditRole);
}

QString ImportGridModel::Header(int column) const
{
    // A column outside the header gives an empty name.
    return column >= 0 && column < m_header.size() ? m_header[column] : QString();
}

std::vector<int> ImportGridModel::Mapping() const
{
    std::vector<int> mapping(size_t(m_columns), -1);
    for (int column = 0; column < m_columns; ++column) {
        const QString &name = m_header[column];
        // An empty header matches nothing. Example: if columns 1 and 3 both carry the name of
        // meaning 0, column 1 first gets 0; then column 3 matches, resets column 1 to -1 and takes
        // 0 itself.
        for (int meaning = 0; meaning < ColumnCount && !name.isEmpty(); ++meaning)
            if (name.compare(ColumnNames()[meaning], Qt::CaseInsensitive) == 0) {
                for (int &earlier : mapping) // of two columns with one name the later wins
                    if (earlier == meaning)
                        earlier = -1;
                mapping[size_t(column)] = meaning;
            }
    }
    return mapping;
}

int ImportGridModel::rowCount(const QModelIndex &parent) const
{
    // There is one row more than the file has lines, because row 0 is the header row. The grid is
    // flat, so any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size()) + 1;
}

int ImportGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ImportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The header row gets its own background so the editable row stands apart from the file's
    // data.
    if (role == Qt::BackgroundRole)
        return index.row() == 0 ? QColor(180, 180, 250) : QColor(250, 250, 150);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Row 0 shows the header. Data row n reads m_rows[n-1], and a line with fewer fields than the
    // widest line shows empty cells.
    if (index.row() == 0)
        return Header(index.column());
    const QStringList &fields = m_rows[size_t(index.row() - 1)];
    return index.column() < fields.size() ? fields[index.column()] : QString();
}

bool ImportGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the header row accepts edits; data cells keep the file's text.
    if (!index.isValid() || index.row() != 0 || role != Qt::EditRole)
        return false;
    m_header[index.column()] = value.toString();
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ImportGridModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only row 0 is editable, so even with AllEditTriggers the view opens editors on header cells
    // alone.
    return index.row() == 0 ? flags | Qt::ItemIsEditable : flags;
}

} // namespace vexa::ui

namespace {

// The header row's cells: a drop-down list of the seven names (and empty).
class HeaderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows other than 0 get the default editor. The empty first entry lets a column be left
    // without a meaning.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.row() != 0)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *list = new QComboBox(parent);
        list->addItem(QString());
        list->addItems(ColumnNames());
        return list;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor))
            list->setCurrentIndex(std::max(0, list->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QComboBox *>(editor))
            model->setData(index, list->currentText(), Qt::EditRole);
    }
};

} // namespace

// Builds the form, the logger box and the grid in code. The fields keep the widgets' own values
// until the first show calls LoadDefaults.
CImportApptDlg::CImportApptDlg(QWidget *parent)
    : QDialog(parent), m_grid(this), m_date(new QDateEdit(this)),
      m_priority(new CColorPickerCB(this)), m_duration(new QLineEdit(this)),
      m_prefer(new QTimeEdit(this)), m_reminderNum(new QSpinBox(this)), m_unit(new QComboBox(this)),
      m_messageType(new QComboBox(this)), m_message(new CExtEdit(this)),
      m_logPath(new QLineEdit(this)),
      m_saveReport(new QCheckBox(QStringLiteral("Save import process report"), this)),
      m_gridView(new QTableView(this)), m_import(new CShadeButton(QStringLiteral("Import"), this)),
      m_cancel(new CShadeButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Import Appointment"));
    m_date->setObjectName(QStringLiteral("dateEdit"));
    m_date->setCalendarPopup(true);
    m_priority->setObjectName(QStringLiteral("priorityCombo"));
    m_duration->setObjectName(QStringLiteral("durationEdit"));
    // Duration accepts whole numbers from 0 to 1000000; OnImport refuses zero separately.
    m_duration->setValidator(new QIntValidator(0, 1000000, m_duration));
    m_prefer->setObjectName(QStringLiteral("preferTimeEdit"));
    m_prefer->setDisplayFormat(QStringLiteral("HH:mm"));
    m_reminderNum->setObjectName(QStringLiteral("reminderSpin"));
    m_reminderNum->setRange(0, 1000);
    m_unit->setObjectName(QStringLiteral("unitCombo"));
    m_unit->addItems({QStringLiteral("Days"), QStringLiteral("Weeks")});
    m_messageType->setObjectName(QStringLiteral("messageTypeCombo"));
    m_messageType->addItems({QStringLiteral("Normal Text"), QStringLiteral("8-Bit Data"),
                             QStringLiteral("Unicode (Chinese Text)")});
    m_message->setObjectName(QStringLiteral("messageEdit"));
    // Typing stops at MaxMessageChars, and OnImport also cuts the text to that length.
    m_message->SetTypingLimit(MaxMessageChars);
    m_logPath->setObjectName(QStringLiteral("logPathEdit"));
    m_saveReport->setObjectName(QStringLiteral("saveReportCheck"));
    m_gridView->setObjectName(QStringLiteral("grid"));
    m_gridView->setModel(&m_grid);
    m_gridView->setItemDelegate(new HeaderDelegate(m_gridView));
    m_gridView->horizontalHeader()->setDefaultSectionSize(140);
    m_gridView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {m_import, m_cancel})
        vexa::ui::StyleShadeButton(button);

    auto *counter = new QLabel(QStringLiteral("[0 character]"), this);
    counter->setObjectName(QStringLiteral("counterLabel"));
    vexa::ui::SetControlID(counter, CExtEdit::DefaultCounterID);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Appointment Date : "), m_date);
    form->addRow(QStringLiteral("Default Priority : "), m_priority);
    form->addRow(QStringLiteral("Duration (Minutes) : "), m_duration);
    form->addRow(QStringLiteral("Preferred Time to SMS: "), m_prefer);
    auto *reminder = new QHBoxLayout;
    reminder->addWidget(m_reminderNum);
    reminder->addWidget(m_unit);
    reminder->addWidget(new QLabel(QStringLiteral("before Appt."), this));
    form->addRow(QStringLiteral("SMS Reminder : "), reminder);
    form->addRow(QStringLiteral("Message Type: "), m_messageType);
    form->addRow(new QLabel(QStringLiteral("Message Content : "), this));
    form->addRow(m_message);
    form->addRow(counter);

    auto *logger = new QGroupBox(QStringLiteral("Import Process Logger "), this);
    auto *browse = new QPushButton(QStringLiteral("..."), logger);
    browse->setObjectName(QStringLiteral("browseButton"));
    auto *saveDefault = new QPushButton(QStringLiteral("Save as Default"), logger);
    saveDefault->setObjectName(QStringLiteral("saveDefaultButton"));
    auto *loggerLayout = new QGridLayout(logger);
    loggerLayout->addWidget(m_logPath, 0, 0);
    loggerLayout->addWidget(browse, 0, 1);
    loggerLayout->addWidget(m_saveReport, 1, 0);
    loggerLayout->addWidget(saveDefault, 1, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(logger);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_cancel);
    auto *right = new QVBoxLayout;
    right->addWidget(m_gridView, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(980, 560);

    connect(m_import, &QPushButton::clicked, this, &CImportApptDlg::OnImport);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CImportApptDlg::OnBrowseLogPath);
    connect(saveDefault, &QPushButton::clicked, this, &CImportApptDlg::OnSaveDefaultPath);
}

CImportApptDlg::~CImportApptDlg() = default;

void CImportApptDlg::showEvent(QShowEvent *event)
{
    // Defaults and the file are loaded only on the first show. A path set after construction but
    // before exec is therefore used, and later shows keep the user's edits.
    if (!m_initialised) {
        m_initialised = true;
        LoadDefaults();
        ReadFile();
    }
    QDialog::showEvent(event);
}

void CImportApptDlg::LoadDefaults()
{
    // The date is today's from the platform clock. The other values come from the appointment-book
    // manager and keep the widgets' own values when there is no manager.
    m_date->setDate(vexa::platform::Clock::Now().date());
    m_duration->setText(QStringLiteral("30"));
    m_message->clear();
    m_saveReport->setChecked(true);
    m_messageType->setCurrentIndex(vexa::ui::DefaultMessageType());
    if (CApptBkManager *manager = vexa::ui::ApptBooks()) {
        m_priority->setCurrentIndex(manager->GetPriority());
        m_prefer->setTime(QTime(manager->GetPreferHour(), manager->GetPreferMinute()));
        m_reminderNum->setValue(manager->GetDefaultNum());
        m_unit->setCurrentIndex(manager->GetDefaultDateType());
        m_logPath->setText(manager->GetImportLogPath());
    }
}

bool CImportApptDlg::ReadFile()
{
    // A file that cannot be opened still resets the grid, from empty bytes; the return value tells
    // whether it opened.
    QFile file(m_filePath);
    QByteArray bytes;
    const bool read = file.open(QIODevice::ReadOnly);
    if (read)
        bytes = file.readAll();
    m_grid.SetLines(SplitLines(vexa::core::delimited::DecodeText(bytes)));
    return read;
}

void CImportApptDlg::OnImport()
{
    Settings settings;
    settings.date = m_date->date();
    // An index of -1 from a combo with nothing chosen becomes 0.
    settings.priority = std::max(0, m_priority->currentIndex());
    // toUInt yields 0 for empty or invalid text, and the duration check below refuses 0.
    settings.duration = m_duration->text().toUInt();
    settings.prefer = m_prefer->time();
    settings.reminderNum = m_reminderNum->value();
    settings.unit = std::max(0, m_unit->currentIndex());
    settings.messageType = std::max(0, m_messageType->currentIndex());
    settings.message = m_message->toPlainText().left(MaxMessageChars);
    if (settings.duration == 0) {
        QMessageBox::warning(this, QStringLiteral("Error in Duration"),
                             QStringLiteral("Duration must be greater than zero!"));
        return;
    }
    if (settings.message.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Error in Message Content"),
                             QStringLiteral("Message content must not be empty!"));
        return;
    }
    // Without a manager, Import does nothing and the dialog stays open.
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (!manager)
        return;
    Importer importer(*manager, CResourceHandler::GetInstance()->GetAddressBookManager(), settings,
                      m_grid.Mapping());
    std::vector<CApptItem> imported;
    // The result starts at -1, so only a run that returns 0 reaches the report and accept.
    int result = -1;
    const std::vector<QStringList> &rows = m_grid.Rows();
    vexa::ui::RunWithProgress(this, QStringLiteral("Import Appointment"),
                              QStringLiteral("Importing appointments..."),
                              [&](vexa::ui::WorkProgress &work) {
                                  vexa::ui::WorkProgressAdapter progress(work);
                                  result = importer.Run(rows, progress, imported);
                              });
    // Cancelled: nothing stored, the dialog stays. Refused: the manager has said why.
    if (result != 0)
        return;
    // A failed report only warns: the appointments are already stored, and the dialog still
    // accepts.
    if (m_saveReport->isChecked()) {
        QString error;
        if (!WriteReport(m_logPath->text(), vexa::platform::Clock::Now(), imported,
                         vexa::ui::ApptBookName, importer.SkippedRows(), error))
            QMessageBox::warning(this, QStringLiteral("Import Appointment"), error);
    }
    // The counts are kept so the caller can read them after accept.
    m_importedCount = int(imported.size());
    m_skippedCount = importer.SkippedCount();
    accept();
}

void CImportApptDlg::OnBrowseLogPath()
{
    // The chooser starts at the current log path; Cancel leaves the field unchanged.
    CChooseDirDlg chooser(this, m_logPath->text());
    if (chooser.exec() == QDialog::Accepted)
        m_logPath->setText(chooser.GetSelectedPath());
}

void CImportApptDlg::OnSaveDefaultPath()
{
    // The path is stored on the manager as the default that LoadDefaults reads next time. The
    // confirmation shows even when there is no manager.
    if (CApptBkManager *manager = vexa::ui::ApptBooks())
        manager->SetImportLogPath(m_logPath->text());
    QMessageBox::information(this, QStringLiteral("Save default path"),
                             QStringLiteral("Default Log path updated successfully"));
}
