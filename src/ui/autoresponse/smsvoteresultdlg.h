#pragma once

#include "autoresponse/campaignresult.h"
#include "campaignreports.h"
#include "ui/widgets/scrolldialog.h"
#include "votelistmodels.h"

#include <QPixmap>
#include <functional>
#include <memory>
#include <vector>

class CNSChartCtrl;
class CSortListCtrl;

namespace Ui {
class CSMSVoteResultDlg;
}

// "SMS Result": one campaign's votes, each option's count as a list and a chart, the votes'
// validity flags, the three campaign reports, and the voters of chosen options handed to the
// winner draw or to one SMS for all. The votes are read from the engine at start and after each
// flagging; "Ignore duplicated votes" recounts the votes already read.
class CSMSVoteResultDlg : public CScrollDialog
{
    Q_OBJECT
public:
    enum Command
    {
        FlagValidCommand = 20001,
        FlagInvalidCommand = 20002,
        SendToAllCommand = 20003,
        SelectWinnerCommand = 20004
    };

    explicit CSMSVoteResultDlg(QWidget *parent = nullptr);
    ~CSMSVoteResultDlg() override;

    void SetCampaignID(long campaignID) { m_campaignID = campaignID; }
    void SetCampaignName(const QString &name) { m_campaignName = name; }
    void SetDescription(const QString &description) { m_description = description; }

    bool OnInitDialog() override;
    void RefreshResults();
    void LoadResults();
    void ShowVoteCount();
    void ShowDetails();
    void FlagResults(int validity);
    void OpenVoterDialog(int command);
    void OnCommand(int command);
    void SaveTxtReport();
    void SaveHtmlReport();
    void SaveXlsReport();

    CNSChartCtrl *Chart() const;
    CSortListCtrl *DetailedList() const;
    CSortListCtrl *SummaryList() const;
    const std::vector<CCampaignResult> &Results() const { return m_results; }
    // What the reports are written from, as the window shows it now.
    vexa::ui::votes::ReportInput MakeReportInput() const;

    int m_nChartType = 1;        // 0 pie, 1 bar
    int m_bIgnoreDuplicates = 1; // "Ignore duplicated votes"
    int m_bHideDetails = 0;      // "Hide Detailed Information"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PullControls();
    void OnListMenu(CSortListCtrl *list, const QPoint &pos);
    // Asks for the file, writes the report behind a progress window and tells the outcome.
    void SaveReport(const QStringList &filters, const QString &defaultSuffix,
                    const std::function<vexa::ui::votes::ReportResult(
                        const QString &path, const vexa::ui::votes::ReportInput &,
                        vexa::ui::WorkProgress &)> &write);

    std::unique_ptr<Ui::CSMSVoteResultDlg> m_ui;
    long m_campaignID = 0;
    QString m_campaignName;
    QString m_description;
    std::vector<CCampaignResult> m_results;
    vexa::ui::votes::VoteListModel m_detailModel;
    vexa::ui::votes::VoteSummaryModel m_summaryModel;
    QPixmap m_slide;
    bool m_initialised = false;
};
