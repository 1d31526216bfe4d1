#pragma once

#include "addressbook/recipient.h"
#include "apptrules.h"

#include <QDate>
#include <QDialog>
#include <array>
#include <vector>

class CApptItem;
class CColorPickerCB;
class CExtEdit;
class CShadeButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;

// "Appointment Book": the appointments of one day of one book, and a form that adds, changes,
// deletes or re-dates one of them, with up to three SMS reminders to its recipients. The opener
// says the day, the book, and whether to open on an appointment (edit mode 1) or a new one (0).
class CApptBkDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxTextChars = 255;
    static constexpr int MaxMessageChars = 65535;
    static constexpr int MaxReminderNum = 1000;

    explicit CApptBkDlg(QWidget *parent = nullptr);
    ~CApptBkDlg() override;

    void SetEditMode(int mode) { m_editMode = mode; }
    void SetApptDate(const QDate &date) { m_apptDate = date; }
    void SetApptID(int apptID) { m_selectedApptID = apptID; }
    void SetApptBookID(int apptBookID) { m_apptBookID = apptBookID; }

    void FillAppointmentList();
    void ResetEntries();
    void OnSelectAppointment();
    void OnSelectRecipients();
    void OnAdvancedSelect();
    void OnAddAppointment();
    void OnUpdateAppointment();
    void OnDeleteAppointment();
    void OnClearEntries();
    void OnChangeApptDate();
    void OnResponse();
    void OnDayView();
    void OnReminderCheck(int reminder);
    void OnSMSReminderCheck();

    // The form read into a record with that ApptID, and which of its lists hold a selection.
    CApptItem ReadForm(int apptID, vexa::ui::ApptSelections &selections) const;
    int EditMode() const { return m_editMode; }
    const std::vector<CRecipient> &Recipients() const { return m_recipients; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Reminder
    {
        QCheckBox *flag;
        QSpinBox *number;
        QComboBox *unit;
        QLabel *before;
        QLabel *preferLabel;
        QTimeEdit *prefer;
        QLabel *messageLabel;
        CExtEdit *message;
        QLabel *counter;
        QLabel *typeLabel;
        QComboBox *type;
    };
    QWidget *BuildReminder(int k);
    void SetEditButtons(bool editing);
    void ShowRecipients();
    int SelectedApptID() const; // 0 when nothing is selected
    void Store(bool adding);
    void OnInitDialog();

    int m_editMode = 0;
    QDate m_apptDate;
    int m_selectedApptID = 0;
    int m_apptBookID = 0;
    int m_listIndex = -1;
    std::vector<CRecipient> m_recipients;
    bool m_initialised = false;

    QListWidget *m_list;
    QLineEdit *m_name;
    QLineEdit *m_subject;
    QLineEdit *m_remarks;
    CColorPickerCB *m_priority;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
    QLineEdit *m_senderID;
    QGroupBox *m_reminderBox;
    CShadeButton *m_recipientsButton;
    CShadeButton *m_advancedButton;
    QPlainTextEdit *m_recipientsText;
    std::array<Reminder, 3> m_reminders{};
    CShadeButton *m_add;
    CShadeButton *m_delete;
    CShadeButton *m_update;
    CShadeButton *m_changeDate;
    CShadeButton *m_clear;
    CShadeButton *m_response;
    CShadeButton *m_dayView;
};
