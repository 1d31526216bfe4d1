#pragma once

#include "addressbook/recipient.h"
#include "scheduling/eventitem.h"

#include <QButtonGroup>
#include <QWidget>
#include <list>
#include <memory>

class CEventManager;

namespace vexa::ui {
class NowPickers;
}

namespace Ui {
class CEventPage;
}

// The "Event Manager" page of the main work sheet: date events, SMS sent every year or every
// month on a specific day or on the day each contact holds in an address-book date field, at a
// preferred time, to everyone in the address book or to chosen recipients. The page fills one
// record from its form and hands it to the event manager.
class CEventPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxNameChars = 255;
    static constexpr int MaxMessageChars = 65535;

    explicit CEventPage(QWidget *parent = nullptr);
    ~CEventPage() override;

    // Whether the record built from the form may go to the event manager; false with the reason.
    bool ValidateEntries(const CEventItem &event, QString &error) const;

    // The event manager's events, in its order.
    void FillEventList();
    // The layout's date fields offered as searchable, in the layout's order.
    void FillAddrBkFieldList();
    // The chosen date field's name; empty when none is chosen.
    QString GetAddrBkFieldName() const;
    // Chooses the first date field of that name, ignoring case; none when the layout has none.
    void SelectAddrBkField(const QString &name);

    void OnAddEvent();
    void OnUpdateEvent();
    void OnDeleteEvent();
    void OnClearEntries();
    void OnSelchangeEventList();
    void OnTimingChosen(int timingType);
    void OnRecipientChoice(int recipientType);
    void OnRecipients();
    void OnAdvanced();

    // The recipients picked for "Selected Recipients".
    std::list<CRecipient> m_recipients;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The form into a record; false when a text is longer than its field.
    bool BuildRecord(CEventItem &event, int eventID);
    // Add and Update after the record is built: validation, then the event manager's call; the
    // confirmation and Clear only when the event manager stored the event.
    void Store(CEventItem &event, bool adding);
    // Exactly one timing group is enabled: the one of the timing chosen.
    void EnableTiming(int timingType);
    void SetRecipientButtons(bool enabled);
    void ShowRecipients();
    void SetEditing(bool editing);
    int SelectedEventID() const;
    CEventManager *Events() const;

    std::unique_ptr<Ui::CEventPage> m_ui;
    QButtonGroup m_timingGroup;
    QButtonGroup m_recipientGroup;
    std::unique_ptr<vexa::ui::NowPickers> m_pickers; // the date and the two time pickers
};
