#pragma once

#include "winner.h"

#include <QDateTime>
#include <QDialog>
#include <QStandardItemModel>
#include <QStringList>
#include <QStringListModel>
#include <memory>
#include <vector>

class CSortListCtrl;

namespace vexa::platform {
class IRandom;
}
namespace Ui {
class CSelectWinnerDlg;
}

// "Select Winner": draws a chosen number of distinct winners at random from a campaign's voters,
// lists them by position, writes them to a report and sends them one SMS. A number wins at most
// once, however often it voted and in whatever letter case.
class CSelectWinnerDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSelectWinnerDlg(QWidget *parent = nullptr);
    ~CSelectWinnerDlg() override;

    // One number per vote; appended to those handed in before.
    void SetParticipants(const QStringList &numbers) { m_participants << numbers; }
    void SetIgnoreDuplicates(int ignore) { m_bIgnoreDuplicates = ignore; }
    void SetCampaignName(const QString &name) { m_campaignName = name; }

    void OnSelect();   // "Pick Winner"
    void SaveReport(); // "Save Result"
    void SendSMSToWinners();

    // count distinct places of a pool of poolSize, each equally likely at every draw, in draw
    // order; count must not exceed poolSize.
    static std::vector<int> DrawPlaces(int poolSize, int count, vexa::platform::IRandom &random);
    // The report's lines: the header, then the winners by position.
    static QStringList ReportLines(const QString &campaignName, const QDateTime &generated,
                                   std::vector<CWinner> winners);

    const std::vector<CWinner> &Winners() const { return m_winners; }
    const QStringList &ShownParticipants() const { return m_shown; }
    CSortListCtrl *WinnerList() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void LoadParticipants();

    std::unique_ptr<Ui::CSelectWinnerDlg> m_ui;
    QStringList m_participants;
    QStringList m_shown;
    int m_bIgnoreDuplicates = 0;
    QString m_campaignName;
    std::vector<CWinner> m_winners;
    QStringListModel m_numberModel;
    QStandardItemModel m_winnerModel;
    bool m_initialised = false;
};
