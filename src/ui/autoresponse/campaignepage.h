#pragma once

#include "autoresponse/campaigninfo.h"

#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class CCampaignePage;
}

// "Campaign Manager": the SMS votes, contests and surveys of the auto-response engine, each a
// name, a description, up to 20 options and two counting rules, and the door to a campaign's
// vote results. The engine holds the campaigns; the page shows one at a time.
class CCampaignePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int OptionCount = 20;
    static constexpr int DescriptionLimit = 65535;

    explicit CCampaignePage(QWidget *parent = nullptr);
    ~CCampaignePage() override;

    void LoadCampaignList();
    void OnSelChangeCampaignList();
    void OnAddCampaign();
    void OnDeleteCampaign();
    void OnUpdateCampaign();
    void OnClearEntries();
    void OnClearAllOptions();
    void OnViewResult();
    void OnViewResultWithoutSlide();

    // Nonzero when the campaign may be stored; else 0 with the message text set.
    static int ValidateEntries(const CCampaignInfo &campaign, QString &errorText);

    QLineEdit *OptionEdit(int index) const; // 0 to 19

    // The members the controls are read into.
    QString m_strCampaignName;
    QString m_strDescription;
    int m_nTakeOnlyLatest = 0;
    quint8 m_nMaxVotesPerSMS = 1;

private:
    // Reads the controls into the members; false when the maximum votes per SMS is not 1 to 255
    // (refused with a message; the member keeps its value).
    bool PullControls();
    void PushControls();
    // Null when the maximum votes per SMS was refused.
    std::optional<CCampaignInfo> BuildCampaign(long campaignID);
    // The selected campaign's options beyond the 20 edits, said on the page and kept by Update.
    void SetHiddenOptions(const QStringList &options);
    long SelectedCampaignID() const;
    void SetCampaignSelected(bool selected);
    // Adds or updates; the captions and message are the operation's.
    void Store(bool add);

    QStringList m_hiddenOptions;
    QWidget *m_form; // the controls at their places, in a scroll area filling the page
    std::unique_ptr<Ui::CCampaignePage> m_ui;
};
