/*
 * Edits the campaigns held by the auto-response engine on a form hosted inside the page. Selecting
 * a list row copies that campaign into the member fields and straight into the 20 option edits,
 * and PushControls then shows the members. Add and Update run PullControls, BuildCampaign and
 * ValidateEntries in that order before the engine call. A successful store ends in OnClearEntries,
 * which reloads the list and resets everything. Options past the 20th never reach an edit: they
 * wait in m_hiddenOptions and are appended again on Update.
 */
#include "campaignepage.h"

#include "arsui.h"
#include "autoresponse/autoresponsemanager.h"
#include "ruleeditorrules.h"
#include "smsvoteresultdlg.h"
#include "ui/addressbook/addressbookpictures.h"
#include "ui/addressbook/textlimit.h"
#include "ui_campaignepage.h"

#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

using vexa::ui::arsui::Engine;

CCampaignePage::CCampaignePage(QWidget *parent)
    : QWidget(parent), m_form(new QWidget), m_ui(std::make_unique<Ui::CCampaignePage>())
{
    m_ui->setupUi(m_form);
    vexa::ui::arsui::HostForm(this, m_form);
    m_ui->viewResultWithoutSlideButton->hide();
    vexa::ui::LimitText(m_ui->descriptionEdit, DescriptionLimit);
    // Only digits are accepted, and empty text is too, but PullControls still refuses empty, "0"
    // and anything above 255 (for example "300").
    m_ui->maxVotesEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), m_ui->maxVotesEdit));

    using vexa::ui::ButtonPicture;
    // Each button in the list gets the same shade and its own icon; clearOptionsButton, added
    // after the loop, gets the shade only.
    for (const auto &[button, picture] :
         {std::pair{m_ui->addButton, ButtonPicture::Add},
          std::pair{m_ui->deleteButton, ButtonPicture::Delete},
          std::pair{m_ui->updateButton, ButtonPicture::Update},
          std::pair{m_ui->clearButton, ButtonPicture::Clear},
          std::pair{m_ui->viewResultButton, ButtonPicture::Search},
          std::pair{m_ui->viewResultWithoutSlideButton, ButtonPicture::Search}}) {
        button->SetShade(CShadeButton::HardBump, 8, 10);
        vexa::ui::SetIconPair(button, picture);
    }
    m_ui->clearOptionsButton->SetShade(CShadeButton::HardBump, 8, 10);
    // The form is laid out by fixed places: each button widens to its caption in the font in
    // use, and the form to its widest button.
    for (CShadeButton *button : m_form->findChildren<CShadeButton *>())
        CShadeButton::FitToCaption(button);
    // The minimum size is the bottom-right corner of the children plus an 8-pixel margin: children
    // reaching x 610, y 420 give at least 618 by 428, while a larger existing minimum is kept.
    const QRect used = m_form->childrenRect();
    m_form->setMinimumSize(
        m_form->minimumSize().expandedTo(QSize(used.right() + 8, used.bottom() + 8)));
    // The page grows to show the whole form, but it never shrinks here.
    resize(size().expandedTo(m_form->minimumSize()));

    connect(m_ui->campaignList, &QListWidget::itemSelectionChanged, this,
            &CCampaignePage::OnSelChangeCampaignList);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CCampaignePage::OnAddCampaign);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CCampaignePage::OnDeleteCampaign);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CCampaignePage::OnUpdateCampaign);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CCampaignePage::OnClearEntries);
    connect(m_ui->clearOptionsButton, &QPushButton::clicked, this,
            &CCampaignePage::OnClearAllOptions);
    connect(m_ui->viewResultButton, &QPushButton::clicked, this, &CCampaignePage::OnViewResult);
    connect(m_ui->viewResultWithoutSlideButton, &QPushButton::clicked, this,
            &CCampaignePage::OnViewResultWithoutSlide);

    // At start nothing is selected, so only Add is enabled.
    SetCampaignSelected(false);
    // Defaults are set before PushControls so the maximum edit starts at "1" and the check box
    // starts unticked.
    m_nTakeOnlyLatest = 0;
    m_nMaxVotesPerSMS = 1;
    PushControls();
    SetHiddenOptions({});
    LoadCampaignList();
}

CCampaignePage::~CCampaignePage() = default;

QLineEdit *CCampaignePage::OptionEdit(int index) const
{
    // Object names count from 1, so index 0 finds "optionEdit1" and index 19 finds "optionEdit20";
    // findChild returns null when no child has the name.
    return findChild<QLineEdit *>(QStringLiteral("optionEdit%1").arg(index + 1));
}

void CCampaignePage::SetCampaignSelected(bool selected)
{
    // Add is offered only with no selection; Delete, Update and View Result need a selected
    // campaign ID.
    m_ui->addButton->setEnabled(!selected);
    m_ui->deleteButton->setEnabled(selected);
    m_ui->updateButton->setEnabled(selected);
    m_ui->viewResultButton->setEnabled(selected);
}

long CCampaignePage::SelectedCampaignID() const
{
    return long(vexa::ui::arsui::SelectedID(m_ui->campaignList));
}

bool CCampaignePage::PullControls()
{
    m_strCampaignName = m_ui->nameEdit->text();
    m_strDescription = m_ui->descriptionEdit->toPlainText();
    m_nTakeOnlyLatest = m_ui->latestVoteCheck->isChecked() ? 1 : 0;
    bool number = false;
    // toUInt leaves number false for empty or non-digit text, which is refused like an
    // out-of-range value.
    const uint maximum = m_ui->maxVotesEdit->text().toUInt(&number);
    // No vote of a campaign allowing 0 per SMS would ever count.
    if (number && maximum >= 1 && maximum <= 255) {
        m_nMaxVotesPerSMS = quint8(maximum);
        return true;
    }
    QMessageBox::warning(this, QStringLiteral("Campaign Manager"),
                         QStringLiteral("Please enter an integer between 1 and 255."));
    return false;
}

void CCampaignePage::PushControls()
{
    m_ui->nameEdit->setText(m_strCampaignName);
    m_ui->descriptionEdit->setPlainText(m_strDescription);
    m_ui->latestVoteCheck->setChecked(m_nTakeOnlyLatest != 0);
    m_ui->maxVotesEdit->setText(QString::number(m_nMaxVotesPerSMS));
}

void CCampaignePage::LoadCampaignList()
{
    std::vector<CCampaignInfo> campaigns;
    Engine().GetCampaignList(campaigns);
    QStringList names;
    std::vector<qint64> ids;
    for (const CCampaignInfo &campaign : campaigns) {
        names << campaign.CampaignName;
        ids.push_back(campaign.CampaignID);
    }
    vexa::ui::arsui::FillNameList(m_ui->campaignList, names, ids);
}

void CCampaignePage::OnSelChangeCampaignList()
{
    const long campaignID = SelectedCampaignID();
    // An ID of 0 (no selection) leaves the form as it was.
    if (!campaignID)
        return;
    CCampaignInfo campaign;
    Engine().GetCampaign(campaignID, campaign);
    m_strCampaignName = campaign.CampaignName;
    m_strDescription = campaign.Description;
    m_nTakeOnlyLatest = campaign.TakeOnlyLatest ? 1 : 0;
    m_nMaxVotesPerSMS = campaign.MaxVotesPerSMS;
    // value(i) gives an empty string past the end, so a campaign with 3 options fills edits 1 to 3
    // and empties edits 4 to 20.
    for (int i = 0; i < OptionCount; ++i)
        OptionEdit(i)->setText(campaign.Options.value(i));
    // Options from the 21st on are kept; a campaign with 23 options hides 3, and one with 20 or
    // fewer hides none.
    SetHiddenOptions(campaign.Options.mid(OptionCount));
    SetCampaignSelected(true);
    // The option edits were set directly above because they have no members; the other controls
    // come from the members.
    PushControls();
}

void CCampaignePage::SetHiddenOptions(const QStringList &options)
{
    m_hiddenOptions = options;
    // With 23 options this reads "This campaign has 23 options: the first 20 are shown, and Update
    // keeps the other 3."
    m_ui->moreOptionsLabel->setText(
        QStringLiteral("This campaign has %1 options: the first %2 are shown, and Update keeps "
                       "the other %3.")
            .arg(OptionCount + options.size())
            .arg(OptionCount)
            .arg(options.size()));
    m_ui->moreOptionsLabel->setVisible(!options.isEmpty());
}

std::optional<CCampaignInfo> CCampaignePage::BuildCampaign(long campaignID)
{
    // The fields below come from the members, so the controls must be read first.
    if (!PullControls())
        return std::nullopt;
    CCampaignInfo campaign;
    campaign.CampaignID = campaignID;
    campaign.CampaignName = m_strCampaignName;
    campaign.Description = m_strDescription;
    campaign.TakeOnlyLatest = m_nTakeOnlyLatest != 0;
    campaign.MaxVotesPerSMS = m_nMaxVotesPerSMS;
    // Filled edits only, in form order: gaps close up.
    for (int i = 0; i < OptionCount; ++i)
        if (const QString option = OptionEdit(i)->text(); !option.isEmpty())
            campaign.Options << option;
    // Only an update, which carries a nonzero ID, takes the hidden options back; an add with ID 0
    // stores just the shown edits.
    if (campaignID != 0)
        campaign.Options << m_hiddenOptions;
    return campaign;
}

int CCampaignePage::ValidateEntries(const CCampaignInfo &campaign, QString &errorText)
{
    // An empty name is refused, but a campaign with no options passes.
    if (campaign.CampaignName.isEmpty()) {
        errorText = QStringLiteral("Please enter a campaign name!");
        return 0;
    }
    // The options are stored one after another, each ended by ";": an option holding one would
    // come back as two.
    for (const QString &option : campaign.Options)
        if (option.contains(QLatin1Char(';'))) {
            errorText = QStringLiteral("The option \"%1\" cannot contain \";\"!").arg(option);
            return 0;
        }
    return 1;
}

void CCampaignePage::Store(bool add)
{
    // An add always sends ID 0, whatever is selected.
    const std::optional<CCampaignInfo> built = BuildCampaign(add ? 0 : SelectedCampaignID());
    if (!built)
        return; // the maximum was refused; the entries stay for correction
    QString errorText;
    if (!ValidateEntries(*built, errorText)) {
        QMessageBox::warning(this,
                             add ? QStringLiteral("Error in adding campaign info")
                                 : QStringLiteral("Error in updating campaign info"),
                             errorText);
        return;
    }
    CCampaignInfo campaign = *built;
    // On a failure the entries stay for another try.
    vexa::ui::arsui::ReportStore(
        this, add ? Engine().AddCampaign(campaign) : Engine().UpdateCampaign(campaign),
        add ? QStringLiteral("Add Campaign Info") : QStringLiteral("Update Campaign Info"),
        add ? QStringLiteral("New Campaign Info added!") : QStringLiteral("Campaign Info updated!"),
        QStringLiteral("campaign"), add ? QStringLiteral("added") : QStringLiteral("updated"),
        [this] { OnClearEntries(); });
}

void CCampaignePage::OnAddCampaign()
{
    Store(true);
}

void CCampaignePage::OnUpdateCampaign()
{
    Store(false);
}

void CCampaignePage::OnDeleteCampaign()
{
    const long campaignID = SelectedCampaignID();
    // The ID is captured when Delete is clicked, not when the deletion runs.
    vexa::ui::arsui::ConfirmDelete(
        this, QStringLiteral("Delete Campaign"),
        QStringLiteral("Are you sure to delete this campaign?"),
        QStringLiteral("Campaign deleted!"), QStringLiteral("campaign"),
        [campaignID] { return Engine().DeleteCampaign(campaignID); }, [this] { OnClearEntries(); });
}

void CCampaignePage::OnClearEntries()
{
    // The list is reloaded first so that a campaign just added, updated or deleted shows in it.
    LoadCampaignList();
    m_nMaxVotesPerSMS = 1;
    m_nTakeOnlyLatest = 0;
    m_strCampaignName.clear();
    m_strDescription.clear();
    PushControls();
    // This also drops the hidden options, so they cannot follow into the next campaign shown.
    OnClearAllOptions();
    SetCampaignSelected(false);
}

void CCampaignePage::OnClearAllOptions()
{
    for (int i = 0; i < OptionCount; ++i)
        OptionEdit(i)->clear();
    SetHiddenOptions({});
}

void CCampaignePage::OnViewResult()
{
    // The return value is not used: a refused maximum shows its warning and the dialog still opens
    // with the name and description read from the edits.
    PullControls();
    CSMSVoteResultDlg result;
    // The dialog gets the ID of the row selected in the list, not a value from the edits.
    result.SetCampaignID(SelectedCampaignID());
    result.SetCampaignName(m_strCampaignName);
    result.SetDescription(m_strDescription);
    result.exec();
}

void CCampaignePage::OnViewResultWithoutSlide()
{
    OnViewResult();
}
