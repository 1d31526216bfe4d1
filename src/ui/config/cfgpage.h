#pragma once

#include "configrules.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class CApptBkManager;
class CAutoResponseManager;
class CBaseAddrBkManager;
class CEIManager;
class CResourceHandler;
class CScheduler;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTimeEdit;

// One page of the configuration sheet. A page edits the settings of one owner (the resource
// handler or an engine) and has three verbs, which the sheet drives: Load copies every setting
// from its owner into the controls (the first time the page is selected), Validate finds the
// first field that cannot be written, and Apply writes every setting through the owner's
// setters in the page's order, changed or not. A page knows nothing of the others.
class CCfgPage : public QWidget
{
    Q_OBJECT
public:
    struct FieldError
    {
        QString message;
        QWidget *field = nullptr;
    };

    explicit CCfgPage(vexa::ui::config::PageKind kind, QWidget *parent = nullptr);

    vexa::ui::config::PageKind Kind() const { return m_kind; }
    QString Caption() const { return vexa::ui::config::PageCaption(m_kind); }
    bool IsLoaded() const { return m_loaded; }

    // Loads the page from its owner; changes the controls make meanwhile mark nothing.
    void LoadFromOwner();
    // The number fields out of their range first (in the order they were added), then the
    // page's own rules.
    std::optional<FieldError> Validate() const;
    virtual void Apply() = 0;

    // Asked each time the page is about to be shown: false keeps it hidden (the sheet then
    // returns to its first page).
    virtual bool Activate() { return true; }
    // Whether Apply and OK reach the page; a page shown since the sheet opened does unless it
    // says otherwise.
    virtual bool TakesPartInApply() const { return m_loaded; }

Q_SIGNALS:
    // A control changed: the sheet enables Apply.
    void Modified();

protected:
    virtual void Load() = 0;
    virtual std::optional<FieldError> CheckRules() const { return std::nullopt; }

    // The owners of the settings, reached through the resource handler as every window does.
    static CResourceHandler *Handler();
    static CBaseAddrBkManager *AddressBook();
    static CScheduler *Scheduler();
    static CAutoResponseManager *AutoResponse();
    static CApptBkManager *ApptBook();
    static CEIManager *Interfaces();

    // A whole-number field from min to max: only digits (and a minus sign where min < 0) can be
    // typed, and Validate names the range when the text is empty or outside it.
    void AddNumberField(QLineEdit *edit, qint64 min, qint64 max);
    // Change tracking: text, time and list changes mark the page modified at once; the
    // differs function of a check box, radio button or checkable group box is asked after the
    // click and marks the page modified only when the control now differs from the owner.
    void TrackText(QLineEdit *edit);
    void TrackTime(QTimeEdit *edit);
    void TrackSelection(QComboBox *list);
    void TrackClick(QAbstractButton *button, std::function<bool()> differs);
    void TrackClick(QGroupBox *group, std::function<bool()> differs);
    void MarkModified();

    // Lists: a stored index the list does not hold selects nothing, and a list with nothing
    // selected writes 0.
    static void SelectIndex(QComboBox *list, int index);
    static int SelectedIndex(const QComboBox *list);

private:
    struct NumberField
    {
        QLineEdit *edit;
        qint64 min;
        qint64 max;
    };

    vexa::ui::config::PageKind m_kind;
    bool m_loaded = false;
    bool m_loading = false;
    std::vector<NumberField> m_numberFields;
};
