/*
 * Shows the SMS log of one survey in a sortable list and exports it to a workbook. The constructor
 * builds the list and its buttons. The first showEvent calls FillList, which reads the log of
 * m_surveyID through the tools manager's survey manager into m_records and hands a copy to the
 * model. ExportTo writes m_records in the order they were fetched, not in the list's current sort
 * order. SetSurveyID must be called before the first show, because later shows do not fetch the
 * log again.
 */
#include "smslogdlg.h"

#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "surveyformrules.h"
#include "surveylogmodel.h"
#include "tools/toolsmanager.h"
#include "ui/widgets/sortlistctrl.h"
#include "ui/widgets/workbookexport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CSMSLogDlg::CSMSLogDlg(QWidget *parent)
    : QDialog(parent), m_list(new CSortListCtrl(this)), m_model(new CSurveyLogModel(this))
{
    setWindowTitle(QStringLiteral("SMS Log Display"));
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setModel(m_model);
    // One width per model column, in the Column enum's order. The array is sized by ColumnCount,
    // so a column added to the model also needs a width here.
    const int widths[CSurveyLogModel::ColumnCount] = {80, 110, 140, 140, 100, 100};
    for (int column = 0; column < CSurveyLogModel::ColumnCount; ++column)
        m_list->setColumnWidth(column, widths[column]);
    // These two columns sort by the date-times the model gives for the sort role. Sorting by their
    // displayed month-name text would order them alphabetically.
    for (const int column : {CSurveyLogModel::CallReceived, CSurveyLogModel::SMSSent})
        m_list->ColumnType[column] = vexa::ui::SortAsDateTime;
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, QColor(250, 254, 175));
    m_list->setPalette(palette);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto *exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(exportButton, &QPushButton::clicked, this, &CSMSLogDlg::OnExport);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(720, 400);
}

void CSMSLogDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag makes only the first show fetch the log; showing the dialog again after a hide
    // keeps the rows it already has.
    if (!m_filled) {
        m_filled = true;
        FillList();
    }
}

void CSMSLogDlg::FillList()
{
    // The vector is cleared before it is passed to GetSurveyLog, so the list holds only this
    // fetch's records.
    m_records.clear();
    CResourceHandler::GetInstance()->GetToolsManager()->GetSurveyManager().GetSurveyLog(m_surveyID,
                                                                                        m_records);
    m_model->SetItems(m_records);
}

bool CSMSLogDlg::ExportTo(const QString &path, QString &error)
{
    // The row callback indexes this local copy by row number, from 0 to size − 1.
    const std::vector<CSurveyLog> records = m_records;
    return vexa::ui::ExportWorkbookRows(
        this, QStringLiteral("Export SMS Log"), QStringLiteral("Exporting the SMS log..."), path,
        vexa::ui::survey::LogExportHeader(), int(records.size()),
        [&](int i) { return vexa::ui::survey::LogExportRow(records[size_t(i)]); }, error);
}

void CSMSLogDlg::OnExport()
{
    const QString path = vexa::ui::ChooseExportWorkbook(this, QStringLiteral("Export SMS Log"));
    // An empty path ends the export with no file written and no message.
    if (path.isEmpty())
        return;
    QString error;
    if (ExportTo(path, error))
        QMessageBox::information(
            this, QStringLiteral("Export SMS Log"),
            vexa::ui::SavedAsText(QStringLiteral("SMS Log exported successfully!"), path,
                                  CSpreadSheet::WorkbookFileFor(path)));
    else if (!error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Export SMS Log"), error.trimmed());
}
