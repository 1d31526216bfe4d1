/*
 * Shows a campaign's votes in three linked views: a detailed list of every result, a summary of
 * counts per option, and a chart. On first show, OnInitDialog copies the stored settings into the
 * controls and calls RefreshResults. RefreshResults loads m_results from the engine, rebuilds the
 * counts in the summary and chart, and points the detailed model back at m_results. Each control
 * handler first calls PullControls, so the m_ fields mirror the controls. Context menus flag
 * selected results and reload, or open the send-to-all and select-winner dialogs for the voters of
 * the selected options. The report buttons snapshot the current state into a ReportInput and write
 * it with a progress display.
 */
#include "smsvoteresultdlg.h"

#include "arsui.h"
#include "autoresponse/autoresponsemanager.h"
#include "core/spreadsheet.h"
#include "platform/clock.h"
#include "platform/datafolder.h"
#include "selectwinnerdlg.h"
#include "sendsmstoalldlg.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/bitmapfile.h"
#include "ui/widgets/nschartctrl.h"
#include "ui/widgets/sortlistctrl.h"
#include "ui/widgets/workbookexport.h"
#include "ui_smsvoteresultdlg.h"
#include "votetally.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryFile>

using vexa::ui::arsui::Engine;
namespace votes = vexa::ui::votes;

namespace {

// The caption used by every report message in this file.
const QString ReportCaption = QStringLiteral("Campaign Report Generation");

// Widths apply to columns in order. Extended selection lets several rows be flagged, or several
// options chosen, at once. The custom context-menu policy routes right-clicks to OnListMenu.
void StyleList(CSortListCtrl *list, const std::vector<int> &widths)
{
    for (size_t column = 0; column < widths.size(); ++column)
        list->setColumnWidth(int(column), widths[column]);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, QColor(250, 254, 175));
    list->setPalette(colours);
}

// The selected rows' source rows, top to bottom as shown.
std::vector<int> SelectedSourceRows(const CSortListCtrl *list)
{
    std::vector<int> viewRows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        viewRows.push_back(index.row());
    // selectedRows comes in selection order; sorting the view rows gives top to bottom. SourceRow
    // then maps each row through the list's sort to a model row. Example: selecting shown rows 3
    // and then 0 gives [0,3] before mapping.
    std::sort(viewRows.begin(), viewRows.end());
    std::vector<int> rows;
    for (int viewRow : viewRows)
        rows.push_back(list->SourceRow(viewRow));
    return rows;
}

} // namespace

CSMSVoteResultDlg::CSMSVoteResultDlg(QWidget *parent)
    : CScrollDialog(parent), m_ui(std::make_unique<Ui::CSMSVoteResultDlg>())
{
    // The form is built inside the scroll dialog's content widget, and the window starts at that
    // widget's size.
    m_ui->setupUi(Content());
    setWindowTitle(QStringLiteral("SMS Result"));
    resize(Content()->size());
    m_ui->detailedList->setModel(&m_detailModel);
    m_ui->summaryList->setModel(&m_summaryModel);

    connect(m_ui->pieRadio, &QRadioButton::clicked, this, [this] {
        PullControls();
        Chart()->SetChartType(CNSChartCtrl::Pie);
    });
    connect(m_ui->barRadio, &QRadioButton::clicked, this, [this] {
        PullControls();
        Chart()->SetChartType(CNSChartCtrl::Bar);
    });
    connect(m_ui->ignoreDuplicatesCheck, &QCheckBox::clicked, this, [this] {
        PullControls();
        ShowVoteCount();
    });
    connect(m_ui->hideDetailsCheck, &QCheckBox::clicked, this, [this] {
        PullControls();
        // Hides both the list and its group box.
        m_ui->detailedList->setVisible(!m_bHideDetails);
        m_ui->detailedGroup->setVisible(!m_bHideDetails);
    });
    connect(m_ui->textButton, &QPushButton::clicked, this, &CSMSVoteResultDlg::SaveTxtReport);
    connect(m_ui->htmlButton, &QPushButton::clicked, this, &CSMSVoteResultDlg::SaveHtmlReport);
    connect(m_ui->excelButton, &QPushButton::clicked, this, &CSMSVoteResultDlg::SaveXlsReport);
    // Both lists share one menu handler, which is told which list was clicked.
    for (CSortListCtrl *list : {m_ui->detailedList, m_ui->summaryList})
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &pos) { OnListMenu(list, pos); });
}

CSMSVoteResultDlg::~CSMSVoteResultDlg()
{
    // Detaches the detail model so it holds no pointer into m_results while the dialog is torn
    // down.
    m_detailModel.SetVotes(nullptr);
}

CNSChartCtrl *CSMSVoteResultDlg::Chart() const
{
    return m_ui->chart;
}

CSortListCtrl *CSMSVoteResultDlg::DetailedList() const
{
    return m_ui->detailedList;
}

CSortListCtrl *CSMSVoteResultDlg::SummaryList() const
{
    return m_ui->summaryList;
}

void CSMSVoteResultDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    CScrollDialog::showEvent(event);
}

bool CSMSVoteResultDlg::OnInitDialog()
{
    CScrollDialog::OnInitDialog();
    // Type 1 checks the bar button and 0 the pie button; any other value leaves both unchecked.
    m_ui->barRadio->setChecked(m_nChartType == 1);
    m_ui->pieRadio->setChecked(m_nChartType == 0);
    m_ui->ignoreDuplicatesCheck->setChecked(m_bIgnoreDuplicates != 0);
    m_ui->hideDetailsCheck->setChecked(m_bHideDetails != 0);
    // The picture presentation is not offered: its picture is read, from the data folder, and
    // never shown.
    if (m_slide.load(vexa::platform::DataFolder::FilePath(QStringLiteral("Slide.bmp"))))
        m_ui->pictureLabel->setPixmap(m_slide);
    m_ui->pictureLabel->hide();
    m_ui->autoRefreshCheck->hide();
    Chart()->SetColorScheme(2);
    for (CShadeButton *button : {m_ui->textButton, m_ui->htmlButton, m_ui->excelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    m_ui->descriptionEdit->setPlainText(m_description);
    // The voter and time columns are wider than the form's 90 and 160 pixels: the texts are
    // drawn larger here than in the 8-point form font.
    StyleList(m_ui->detailedList, {90, 110, 190, 60, 240});
    StyleList(m_ui->summaryList, {95, 80});
    // Sorts the received column as date-times and the summary's count column as numbers.
    m_ui->detailedList->ColumnType[votes::VoteListModel::ReceivedColumn] = vexa::ui::SortAsDateTime;
    m_ui->summaryList->ColumnType[1] = vexa::ui::SortAsNumber;
    RefreshResults();
    Chart()->SetChartType(CNSChartCtrl::Bar);
    setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void CSMSVoteResultDlg::PullControls()
{
    // Stores the controls as 0 or 1, in the same form the setters and OnInitDialog use.
    m_nChartType = m_ui->pieRadio->isChecked() ? 0 : 1;
    m_bIgnoreDuplicates = m_ui->ignoreDuplicatesCheck->isChecked() ? 1 : 0;
    m_bHideDetails = m_ui->hideDetailsCheck->isChecked() ? 1 : 0;
}

void CSMSVoteResultDlg::RefreshResults()
{
    LoadResults();
    ShowVoteCount();
    ShowDetails();
}

void CSMSVoteResultDlg::LoadResults()
{
    // The model is detached before m_results is cleared and refilled, so it never reads the vector
    // while it changes; ShowDetails attaches it again.
    m_detailModel.SetVotes(nullptr);
    m_results.clear();
    Engine().GetCampaignResults(m_campaignID, m_results);
}

void CSMSVoteResultDlg::ShowVoteCount()
{
    // Pulls the controls first, so the count follows the duplicates checkbox.
    PullControls();
    CCampaignInfo campaign;
    Engine().GetCampaign(m_campaignID, campaign);
    const std::vector<long> counts
        = votes::CountVotes(campaign.Options, m_results, m_bIgnoreDuplicates != 0);
    // Clears the chart so values from an earlier count are not kept.
    Chart()->ResetChart();
    std::vector<votes::VoteSummaryModel::Row> rows;
    for (int i = 0; i < campaign.Options.size(); ++i) {
        // counts is read by option index, so the chart and summary rows follow the campaign's
        // option order.
        Chart()->AddValue(double(counts[size_t(i)]), campaign.Options[i]);
        rows.push_back({campaign.Options[i], counts[size_t(i)]});
    }
    m_summaryModel.SetRows(std::move(rows));
}

void CSMSVoteResultDlg::ShowDetails()
{
    m_detailModel.SetVotes(&m_results);
}

void CSMSVoteResultDlg::OnListMenu(CSortListCtrl *list, const QPoint &pos)
{
    // No menu appears unless the click is on a row.
    if (!list->indexAt(pos).isValid())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("voteListMenu"));
    const bool detailed = list == m_ui->detailedList;
    const std::vector<std::pair<QString, int>> commands
        = detailed ? std::vector<std::pair<QString, int>>{{QStringLiteral("Flag as Valid"),
                                                           FlagValidCommand},
                                                          {QStringLiteral("Flag as Invalid"),
                                                           FlagInvalidCommand}}
                   : std::vector<std::pair<QString, int>>{
                       {QStringLiteral("Send SMS to All"), SendToAllCommand},
                       {QStringLiteral("Select Winner"), SelectWinnerCommand}};
    for (const auto &[text, command] : commands)
        menu.addAction(text)->setData(command);
    // exec returns null when the menu is dismissed, and nothing runs.
    if (const QAction *chosen = menu.exec(list->viewport()->mapToGlobal(pos)))
        OnCommand(chosen->data().toInt());
}

void CSMSVoteResultDlg::OnCommand(int command)
{
    switch (command) {
    case FlagValidCommand:
        FlagResults(1);
        break;
    case FlagInvalidCommand:
        FlagResults(0);
        break;
    case SendToAllCommand:
    case SelectWinnerCommand:
        OpenVoterDialog(command);
        break;
    default:
        break;
    }
}

void CSMSVoteResultDlg::FlagResults(int validity)
{
    std::vector<long> resultIDs;
    for (int row : SelectedSourceRows(m_ui->detailedList))
        resultIDs.push_back(m_results[size_t(row)].ResultID);
    // With nothing selected, nothing is sent to the engine.
    if (resultIDs.empty())
        return;
    Engine().UpdateCampaignResults(resultIDs, validity);
    // Reloads everything, so the new flags reach the list, the counts and the chart.
    RefreshResults();
}

void CSMSVoteResultDlg::OpenVoterDialog(int command)
{
    QStringList options;
    // The options come from the selected summary rows, in top-to-bottom order.
    for (int row : SelectedSourceRows(m_ui->summaryList))
        options << m_summaryModel.Rows()[size_t(row)].option;
    const QStringList voters = votes::VotersOf(m_results, options);
    if (command == SendToAllCommand) {
        CSendSMSToAllDlg send;
        send.SetRecipients(voters);
        send.exec();
    } else if (command == SelectWinnerCommand) {
        // Send-to-all always removes repeated numbers. Winner selection shows repeats unless the
        // checkbox is set, so the current checkbox is read first.
        PullControls();
        CSelectWinnerDlg winners;
        winners.SetParticipants(voters);
        winners.SetIgnoreDuplicates(m_bIgnoreDuplicates);
        winners.SetCampaignName(m_campaignName);
        winners.exec();
    }
}

votes::ReportInput CSMSVoteResultDlg::MakeReportInput() const
{
    votes::ReportInput input;
    input.campaignName = m_campaignName;
    input.description = m_description;
    // Reads the checkbox directly rather than m_bIgnoreDuplicates.
    input.ignoreDuplicates = m_ui->ignoreDuplicatesCheck->isChecked();
    // The results are copied, so the report works on a snapshot taken now.
    input.results = m_results;
    const QAbstractItemModel *shown = m_ui->summaryList->model();
    // The summary is read as text from the list's model, column 0 as the option and column 1 as
    // the count.
    for (int row = 0; row < shown->rowCount(); ++row)
        input.summary.emplace_back(shown->index(row, 0).data().toString(),
                                   shown->index(row, 1).data().toString());
    input.generated = vexa::platform::Clock::Now();
    return input;
}

void CSMSVoteResultDlg::SaveReport(
    const QStringList &filters, const QString &defaultSuffix,
    const std::function<votes::ReportResult(const QString &, const votes::ReportInput &,
                                            vexa::ui::WorkProgress &)> &write)
{
    const QString path = vexa::ui::arsui::ChooseFileToSave(this, filters, defaultSuffix);
    if (path.isEmpty())
        return;
    const votes::ReportInput input = MakeReportInput();
    votes::ReportResult result;
    // The writer runs under a progress display, and its result is captured by reference. The
    // outcome is checked only after it returns.
    vexa::ui::RunWithProgress(
        this, ReportCaption, QStringLiteral("Writing the report..."),
        [&](vexa::ui::WorkProgress &progress) { result = write(path, input, progress); });
    // An outcome other than Written or Failed shows no message.
    if (result.outcome == votes::ReportResult::Written)
        QMessageBox::information(
            this, ReportCaption,
            vexa::ui::SavedAsText(QStringLiteral("Campaign Report generated successfully!"), path,
                                  defaultSuffix == QLatin1String("xlsx")
                                      ? CSpreadSheet::WorkbookFileFor(path)
                                      : path));
    else if (result.outcome == votes::ReportResult::Failed)
        QMessageBox::warning(this, ReportCaption, result.error);
}

void CSMSVoteResultDlg::SaveTxtReport()
{
    SaveReport({QStringLiteral("Text Document Files (*.txt)"), QStringLiteral("All Files (*)")},
               QStringLiteral("txt"), &votes::WriteTextReport);
}

void CSMSVoteResultDlg::SaveHtmlReport()
{
    // The chart as drawn now, in a temporary file that goes when the report is done.
    QTemporaryFile chart(QDir::temp().filePath(QStringLiteral("vexa-chart-XXXXXX.jpg")));
    // open creates the file and fixes its name. If the file or the picture cannot be made, no file
    // is chosen and no report is written.
    if (!chart.open() || !CBitmapFile().CaptureRectToFile(chart.fileName(), Chart(), 1)) {
        QMessageBox::warning(this, ReportCaption,
                             QStringLiteral("The chart picture cannot be made."));
        return;
    }
    // The lambda captures the path by value. The temporary file lives until this function returns,
    // which is after SaveReport has finished writing.
    const QString picture = chart.fileName();
    SaveReport({QStringLiteral("HTML Files (*.html)"), QStringLiteral("All Files (*)")},
               QStringLiteral("html"),
               [picture](const QString &path, const votes::ReportInput &input,
                         vexa::ui::WorkProgress &progress) {
                   return votes::WriteHtmlReport(path, picture, input, progress);
               });
}

void CSMSVoteResultDlg::SaveXlsReport()
{
    // The workbook writer matches the writer signature and is passed directly.
    SaveReport({QStringLiteral("Excel Files (*.xlsx)"), QStringLiteral("All Files (*)")},
               QStringLiteral("xlsx"), &votes::WriteWorkbookReport);
}
