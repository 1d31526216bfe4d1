/*
 * Shows the resource handler's general settings and writes them back on Apply. The start mode has
 * only two radios: 0 is full screen and any other stored value counts as hidden, both in Load and
 * in the change predicates, and Apply writes 1 for hidden. The forbidden period is shown in two
 * time edits, which Apply splits into hours and minutes. The referral points field is set up
 * through AddNumberField with the range 0 to the largest int.
 */
#include "cfgbasicgeneralpage.h"

#include "core/resourcehandler.h"
#include "ui_cfgbasicgeneralpage.h"

#include <limits>

using vexa::ui::config::NumberValue;
using vexa::ui::config::PageKind;

CCfgBasicGeneralPage::CCfgBasicGeneralPage(QWidget *parent)
    : CCfgPage(PageKind::General, parent), m_ui(std::make_unique<Ui::CCfgBasicGeneralPage>())
{
    m_ui->setupUi(this);
    AddNumberField(m_ui->pointsEdit, 0, std::numeric_limits<int>::max());

    // The predicates capture the handler, so they read the stored value each time they run.
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    for (QRadioButton *radio : {m_ui->fullScreenRadio, m_ui->hiddenRadio})
        TrackClick(radio, [this, handler] {
            // A stored value other than 0 compares as 1. For example, stored 5 with Hidden checked
            // counts as unchanged, yet Apply would then write 1.
            return StartMode() != (handler->GetStartMode() == 0 ? 0 : 1);
        });
    TrackClick(m_ui->doNotSendGroup, [this, handler] {
        return int(m_ui->doNotSendGroup->isChecked()) != handler->GetDoNotSend();
    });
    TrackClick(m_ui->soundCheck, [this, handler] {
        // The beep flag counts as on when nonzero, and that is compared with the check box's bool.
        return m_ui->soundCheck->isChecked() != (handler->GetSound() != 0);
    });
    for (QLineEdit *edit :
         {m_ui->titleEdit, m_ui->pointsEdit, m_ui->companyNameEdit, m_ui->addressEdit})
        TrackText(edit);
    TrackTime(m_ui->fromTimeEdit);
    TrackTime(m_ui->toTimeEdit);
}

CCfgBasicGeneralPage::~CCfgBasicGeneralPage() = default;

// Gives 0 only when Full Screen is checked, and 1 otherwise.
int CCfgBasicGeneralPage::StartMode() const
{
    return m_ui->fullScreenRadio->isChecked() ? 0 : 1;
}

void CCfgBasicGeneralPage::Load()
{
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    m_ui->doNotSendGroup->setChecked(handler->GetDoNotSend() != 0);
    // The program starts hidden for any value but 0, so that is what the page shows.
    const bool fullScreen = handler->GetStartMode() == 0;
    m_ui->fullScreenRadio->setChecked(fullScreen);
    m_ui->hiddenRadio->setChecked(!fullScreen);
    m_ui->titleEdit->setText(handler->GetTitle());
    // The points are shown as a plain decimal number, which the number field then holds.
    m_ui->pointsEdit->setText(QString::number(handler->GetPointsPerReferral()));
    m_ui->soundCheck->setChecked(handler->GetSound() != 0);
    m_ui->companyNameEdit->setText(handler->GetLetterHeadCompanyName());
    m_ui->addressEdit->setText(handler->GetLetterHeadAddrName());
    m_ui->fromTimeEdit->setTime(
        QTime(handler->GetForbiddenFromHour(), handler->GetForbiddenFromMin()));
    m_ui->toTimeEdit->setTime(QTime(handler->GetForbiddenToHour(), handler->GetForbiddenToMin()));
}

void CCfgBasicGeneralPage::Apply()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetStartMode(StartMode());
    handler->SetTitle(m_ui->titleEdit->text());
    handler->SetDoNotSend(m_ui->doNotSendGroup->isChecked() ? 1 : 0);
    const QTime from = m_ui->fromTimeEdit->time();
    const QTime to = m_ui->toTimeEdit->time();
    handler->SetForbiddenFromHour(from.hour());
    handler->SetForbiddenFromMin(from.minute());
    handler->SetForbiddenToHour(to.hour());
    handler->SetForbiddenToMin(to.minute());
    // The result of NumberValue is cast to int.
    handler->SetPointsPerReferral(int(NumberValue(m_ui->pointsEdit->text())));
    handler->SetSound(m_ui->soundCheck->isChecked() ? 1 : 0);
    handler->SetLetterHeadCompanyName(m_ui->companyNameEdit->text());
    handler->SetLetterHeadAddrName(m_ui->addressEdit->text());
}
