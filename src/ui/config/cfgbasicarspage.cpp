/*
 * Edits the auto-response manager's three fixed replies and its two scale texts. Blocks groups
 * each reply's group box, type combo, message edit and character counter, so the constructor and
 * Load can treat the three replies alike. Load and Apply still name each control, because each one
 * has its own getter and setter on the manager. The constructor pairs the blocks by position with
 * the three Active getters, so the order in Blocks and the order in the active array must match.
 */
#include "cfgbasicarspage.h"

#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "ui_cfgbasicarspage.h"

using vexa::ui::config::CharacterCountText;
using vexa::ui::config::PageKind;

CCfgBasicARSPage::CCfgBasicARSPage(QWidget *parent)
    : CCfgPage(PageKind::AutoResponse, parent), m_ui(std::make_unique<Ui::CCfgBasicARSPage>())
{
    m_ui->setupUi(this);
    // Both lists must keep the order empty SMS, no rule fits, reply to caller; if either were
    // reordered, a group would be compared with another reply's flag.
    const std::vector<ReplyBlock> blocks = Blocks();
    // Each getter runs when its predicate runs, so the comparison is with the value stored at that
    // moment.
    const std::function<int()> active[] = {[] { return AutoResponse()->GetEmptySMSActive(); },
                                           [] { return AutoResponse()->GetFitNoRulesActive(); },
                                           [] { return AutoResponse()->GetReplyCallerActive(); }};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ReplyBlock block = blocks[i];
        // The block and its getter are copied into the lambda because blocks and active are
        // destroyed when the constructor returns.
        TrackClick(block.group,
                   [block, owner = active[i]] { return int(block.group->isChecked()) != owner(); });
        TrackSelection(block.type);
        TrackText(block.message);
        // The counter follows every keystroke, also while its block is switched off.
        connect(block.message, &QLineEdit::textChanged, block.counter,
                [counter = block.counter](const QString &text) {
                    counter->setText(CharacterCountText(text));
                });
    }
    TrackText(m_ui->xScaleEdit);
    TrackText(m_ui->yScaleEdit);
}

CCfgBasicARSPage::~CCfgBasicARSPage() = default;

// Builds the three blocks anew from m_ui on every call; this order is the one the constructor
// pairs with the Active getters.
std::vector<CCfgBasicARSPage::ReplyBlock> CCfgBasicARSPage::Blocks() const
{
    return {{m_ui->emptySMSGroup, m_ui->emptySMSTypeCombo, m_ui->emptySMSMessageEdit,
             m_ui->emptySMSCounter},
            {m_ui->fitNoRulesGroup, m_ui->fitNoRulesTypeCombo, m_ui->fitNoRulesMessageEdit,
             m_ui->fitNoRulesCounter},
            {m_ui->replyCallerGroup, m_ui->replyCallerTypeCombo, m_ui->replyCallerMessageEdit,
             m_ui->replyCallerCounter}};
}

void CCfgBasicARSPage::Load()
{
    const CAutoResponseManager *ars = AutoResponse();
    // A nonzero flag checks the group; Apply writes it back as 1 or 0.
    m_ui->emptySMSGroup->setChecked(ars->GetEmptySMSActive() != 0);
    m_ui->fitNoRulesGroup->setChecked(ars->GetFitNoRulesActive() != 0);
    m_ui->replyCallerGroup->setChecked(ars->GetReplyCallerActive() != 0);
    m_ui->emptySMSMessageEdit->setText(ars->GetEmptySMSMessage());
    m_ui->fitNoRulesMessageEdit->setText(ars->GetFitNoRulesMessage());
    m_ui->replyCallerMessageEdit->setText(ars->GetReplyCallerMessage());
    m_ui->xScaleEdit->setText(ars->GetXScale());
    m_ui->yScaleEdit->setText(ars->GetYScale());
    SelectIndex(m_ui->emptySMSTypeCombo, ars->GetEmptySMSMsgType());
    SelectIndex(m_ui->fitNoRulesTypeCombo, ars->GetFitNoRulesMsgType());
    SelectIndex(m_ui->replyCallerTypeCombo, ars->GetReplyCallerMsgType());
    // The counters are set here as well, so each label matches its message whether or not the edit
    // signalled a change.
    for (const ReplyBlock &block : Blocks())
        block.counter->setText(CharacterCountText(block.message->text()));
}

void CCfgBasicARSPage::Apply()
{
    CAutoResponseManager *ars = AutoResponse();
    ars->SetEmptySMSActive(m_ui->emptySMSGroup->isChecked() ? 1 : 0);
    ars->SetFitNoRulesActive(m_ui->fitNoRulesGroup->isChecked() ? 1 : 0);
    ars->SetReplyCallerActive(m_ui->replyCallerGroup->isChecked() ? 1 : 0);
    ars->SetEmptySMSMessage(m_ui->emptySMSMessageEdit->text());
    ars->SetFitNoRulesMessage(m_ui->fitNoRulesMessageEdit->text());
    ars->SetReplyCallerMessage(m_ui->replyCallerMessageEdit->text());
    // The scale texts are stored as typed; this page does not check them as numbers.
    ars->SetXScale(m_ui->xScaleEdit->text());
    ars->SetYScale(m_ui->yScaleEdit->text());
    // The message types are stored as the selected combo index, the same index Load selects.
    ars->SetEmptySMSMsgType(SelectedIndex(m_ui->emptySMSTypeCombo));
    ars->SetFitNoRulesMsgType(SelectedIndex(m_ui->fitNoRulesTypeCombo));
    ars->SetReplyCallerMsgType(SelectedIndex(m_ui->replyCallerTypeCombo));
}
