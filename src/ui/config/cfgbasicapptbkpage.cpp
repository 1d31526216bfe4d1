/*
 * Loads the appointment book manager's defaults into the page and writes them back on Apply. The
 * constructor gives the radios and the name group predicates that compare the current choice with
 * the stored value, and sends the other controls to the base class's tracking helpers. Load turns
 * each stored hour and minute pair into a QTime, and Apply splits the times back into quint8 hours
 * and minutes. SubsequentReminder maps the three radios to policy codes 0, 1 and 2, and Apply uses
 * it so that a stored code no radio matches is kept.
 */
#include "cfgbasicapptbkpage.h"

#include "core/resourcehandler.h"
#include "scheduling/apptbkmanager.h"
#include "ui/scheduling/multiapptbkdlg.h"
#include "ui/widgets/controlid.h"
#include "ui_cfgbasicapptbkpage.h"

using vexa::ui::config::PageKind;

CCfgBasicApptBkPage::CCfgBasicApptBkPage(QWidget *parent)
    : CCfgPage(PageKind::ApptBook, parent), m_ui(std::make_unique<Ui::CCfgBasicApptBkPage>())
{
    m_ui->setupUi(this);
    vexa::ui::SetControlID(m_ui->multiBookButton, 1317);
    // The multiple-books dialog runs modally; its result is not read and nothing here marks the
    // page modified.
    connect(m_ui->multiBookButton, &QPushButton::clicked, this, [this] {
        CMultiApptBkDlg books(this);
        books.exec();
    });

    // The predicate holds only while the buttons give a policy other than the stored one; for
    // example, stored 1 and Any Response clicked gives 0 != 1.
    for (QRadioButton *radio :
         {m_ui->anyResponseRadio, m_ui->confirmedOnlyRadio, m_ui->noConfirmedRadio})
        TrackClick(radio, [this] {
            return SubsequentReminder() != ApptBook()->GetSendSubsequentReminder();
        });
    TrackClick(m_ui->apptNameGroup, [this] {
        return int(m_ui->apptNameGroup->isChecked()) != ApptBook()->GetAutoApptName();
    });
    for (QTimeEdit *edit : {m_ui->startTimeEdit, m_ui->endTimeEdit, m_ui->preferTimeEdit})
        TrackTime(edit);
    // Unlike the other fields, the spin box calls MarkModified on every value change and is not
    // compared with the stored number.
    connect(m_ui->reminderSpin, &QSpinBox::valueChanged, this, &CCfgBasicApptBkPage::MarkModified);
    TrackText(m_ui->apptNameEdit);
    TrackSelection(m_ui->reminderUnitCombo);
    TrackSelection(m_ui->priorityCombo);
}

CCfgBasicApptBkPage::~CCfgBasicApptBkPage() = default;

// Returns 0 for any response, 1 for confirmed only and 2 for none confirmed, or -1 when no radio
// is checked.
int CCfgBasicApptBkPage::SubsequentReminder() const
{
    if (m_ui->anyResponseRadio->isChecked())
        return 0;
    if (m_ui->confirmedOnlyRadio->isChecked())
        return 1;
    return m_ui->noConfirmedRadio->isChecked() ? 2 : -1;
}

void CCfgBasicApptBkPage::Load()
{
    const CApptBkManager *book = ApptBook();
    // Any nonzero flag checks the group; Apply writes it back as exactly 1 or 0.
    m_ui->apptNameGroup->setChecked(book->GetAutoApptName() != 0);
    m_ui->apptNameEdit->setText(book->GetApptNameIni());
    const int subsequent = book->GetSendSubsequentReminder();
    m_ui->anyResponseRadio->setChecked(subsequent == 0);
    m_ui->confirmedOnlyRadio->setChecked(subsequent == 1);
    m_ui->noConfirmedRadio->setChecked(subsequent == 2);
    // Each stored hour and minute becomes one QTime; for example, 8 and 30 show as 08:30.
    m_ui->startTimeEdit->setTime(QTime(book->GetStartHour(), book->GetStartMinute()));
    m_ui->endTimeEdit->setTime(QTime(book->GetEndHour(), book->GetEndMinute()));
    m_ui->preferTimeEdit->setTime(QTime(book->GetPreferHour(), book->GetPreferMinute()));
    m_ui->reminderSpin->setValue(book->GetDefaultNum());
    SelectIndex(m_ui->reminderUnitCombo, book->GetDefaultDateType());
    SelectIndex(m_ui->priorityCombo, book->GetPriority());
}

void CCfgBasicApptBkPage::Apply()
{
    CApptBkManager *book = ApptBook();
    const QTime start = m_ui->startTimeEdit->time();
    const QTime end = m_ui->endTimeEdit->time();
    const QTime prefer = m_ui->preferTimeEdit->time();
    // QTime hours (0–23) and minutes (0–59) always fit in quint8.
    book->SetStartHour(quint8(start.hour()));
    book->SetStartMinute(quint8(start.minute()));
    book->SetEndHour(quint8(end.hour()));
    book->SetEndMinute(quint8(end.minute()));
    book->SetPreferHour(quint8(prefer.hour()));
    book->SetPreferMinute(quint8(prefer.minute()));
    // The reminder unit and the priority are stored as combo indexes, the same indexes Load
    // selects.
    book->SetDefaultDateType(quint8(SelectedIndex(m_ui->reminderUnitCombo)));
    book->SetDefaultNum(m_ui->reminderSpin->value());
    book->SetPriority(quint8(SelectedIndex(m_ui->priorityCombo)));
    book->SetAutoApptName(m_ui->apptNameGroup->isChecked() ? 1 : 0);
    book->SetApptNameIni(m_ui->apptNameEdit->text());
    // A stored policy outside the three radios (none is then selected) is kept as it is.
    const int subsequent = SubsequentReminder();
    book->SetSendSubsequentReminder(subsequent < 0 ? book->GetSendSubsequentReminder()
                                                   : quint8(subsequent));
}
