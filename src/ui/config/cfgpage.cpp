/*
 * Holds the machinery every configuration page shares. LoadFromOwner wraps a page's Load in a
 * loading flag, and the Track functions connect control signals to MarkModified, which stays
 * silent while that flag is set. Validate checks the registered number fields before the page's
 * own rules. The static accessors reach each settings owner through the resource handler singleton
 * on every call.
 */
#include "cfgpage.h"

#include "core/resourcehandler.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimeEdit>

CCfgPage::CCfgPage(vexa::ui::config::PageKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
}

void CCfgPage::LoadFromOwner()
{
    // The flag covers all of Load, so the setText and setChecked calls made there emit no
    // Modified; m_loaded is set after, so TakesPartInApply turns true only once a load has
    // finished.
    m_loading = true;
    Load();
    m_loading = false;
    m_loaded = true;
}

std::optional<CCfgPage::FieldError> CCfgPage::Validate() const
{
    for (const NumberField &field : m_numberFields)
        if (auto error = vexa::ui::config::NumberError(field.edit->text(), field.min, field.max))
            return FieldError{*error, field.edit};
    return CheckRules();
}

void CCfgPage::AddNumberField(QLineEdit *edit, qint64 min, qint64 max)
{
    // Both patterns accept empty text, which Validate then reports. With min 0, up to ten digits
    // can be typed; with min -5, an optional minus and up to eleven digits.
    const QString pattern = min < 0 ? QStringLiteral("-?\\d{0,11}") : QStringLiteral("\\d{0,10}");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    m_numberFields.push_back({edit, min, max});
}

void CCfgPage::MarkModified()
{
    if (!m_loading)
        Q_EMIT Modified();
}

void CCfgPage::TrackText(QLineEdit *edit)
{
    connect(edit, &QLineEdit::textChanged, this, &CCfgPage::MarkModified);
}

void CCfgPage::TrackTime(QTimeEdit *edit)
{
    connect(edit, &QTimeEdit::timeChanged, this, &CCfgPage::MarkModified);
}

void CCfgPage::TrackSelection(QComboBox *list)
{
    connect(list, &QComboBox::currentIndexChanged, this, &CCfgPage::MarkModified);
}

void CCfgPage::TrackClick(QAbstractButton *button, std::function<bool()> differs)
{
    // Qt emits clicked for user clicks, not for setChecked in Load, and differs runs after the new
    // state is set.
    connect(button, &QAbstractButton::clicked, this, [this, differs = std::move(differs)] {
        if (differs())
            MarkModified();
    });
}

void CCfgPage::TrackClick(QGroupBox *group, std::function<bool()> differs)
{
    // Toggled rather than clicked, so the keyboard and code reach it too; Load marks nothing.
    connect(group, &QGroupBox::toggled, this, [this, differs = std::move(differs)] {
        if (differs())
            MarkModified();
    });
}

void CCfgPage::SelectIndex(QComboBox *list, int index)
{
    // In a list of three entries, index 5 or -1 becomes -1, which leaves nothing selected.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int CCfgPage::SelectedIndex(const QComboBox *list)
{
    // No selection (-1) reads as 0.
    return std::max(list->currentIndex(), 0);
}

CResourceHandler *CCfgPage::Handler()
{
    return CResourceHandler::GetInstance();
}

CBaseAddrBkManager *CCfgPage::AddressBook()
{
    return Handler()->GetAddressBookManager();
}

CScheduler *CCfgPage::Scheduler()
{
    return Handler()->GetScheduler();
}

CAutoResponseManager *CCfgPage::AutoResponse()
{
    return Handler()->GetAutoResponseManager();
}

CApptBkManager *CCfgPage::ApptBook()
{
    return Handler()->GetApptBkManager();
}

CEIManager *CCfgPage::Interfaces()
{
    return Handler()->GetEIManager();
}
