/*
 * Lists the appointments tied to the contact whose mobile number was set, and records a confirm or
 * cancel reply for the rows the user selects. On the first show, the number is turned into a
 * contact ID through the address book, and that contact's appointments are loaded sorted by start
 * time. Each reply button builds one CApptResponseItem and passes it, with the selected
 * appointment IDs, to the appointment book manager. SetMobileNumber must therefore be called
 * before the first show. Neither reply button closes the dialog; only Close rejects it.
 */
#include "confirmapptdlg.h"

#include "apptlist.h"
#include "pageforms.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/sortlistctrl.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

CConfirmApptDlg::CConfirmApptDlg(QWidget *parent)
    : QDialog(parent), m_list(new CSortListCtrl(this)), m_model(new vexa::ui::ApptListModel(this)),
      m_confirm(new CShadeButton(QStringLiteral("Confirm\n Appointment"), this)),
      m_cancel(new CShadeButton(QStringLiteral("Cancel\n Appointment"), this)),
      m_close(new CShadeButton(QStringLiteral("Close"), this))
{
    setWindowTitle(QStringLiteral("Confirm / Cancel Appointment"));
    m_list->setObjectName(QStringLiteral("apptList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets a single reply cover several appointments at once.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vexa::ui::SetUpApptList(m_list, m_model, 200);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    for (CShadeButton *button : {m_confirm, m_cancel, m_close}) {
        vexa::ui::StyleShadeButton(button);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(660, 360);
    // Both reply buttons go through StoreReply and differ only in the response kind they record.
    connect(m_confirm, &QPushButton::clicked, this, [this] { StoreReply(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { StoreReply(false); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

CConfirmApptDlg::~CConfirmApptDlg() = default;

void CConfirmApptDlg::showEvent(QShowEvent *event)
{
    // Loads once, on the first show, so the number set before showing decides which appointments
    // are listed.
    if (!m_initialised) {
        m_initialised = true;
        FillAppointments();
    }
    QDialog::showEvent(event);
}

long CConfirmApptDlg::ContactID() const
{
    // Starts at 0, which is also what is returned when there is no address book manager.
    long userID = 0;
    if (CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager())
        addressBook->FindUserIDByMobile(userID, m_mobile);
    return userID;
}

void CConfirmApptDlg::FillAppointments()
{
    std::vector<CApptItem> appts;
    const long userID = ContactID();
    // A contact ID of 0 loads nothing, so an unknown number shows an empty list.
    if (CApptBkManager *manager = vexa::ui::ApptBooks(); manager && userID != 0)
        manager->FindAppointments(QString(), userID, true, false, appts);
    vexa::ui::SortByStart(appts);
    // The model's contents are replaced as a whole by the sorted list.
    m_model->SetAppointments(appts);
}

void CConfirmApptDlg::StoreReply(bool confirm)
{
    CApptResponseItem reply;
    reply.SenderNumber = m_mobile;
    // The reply is stamped with the current clock time at the click; m_receiveTime is not used
    // here.
    reply.RcvDate = vexa::platform::Clock::Now();
    reply.Response = confirm ? CApptResponseItem::Confirm : CApptResponseItem::Cancel;
    // The contact is looked up again at click time, so an unknown number records sender ID 0.
    reply.SenderID = ContactID();
    std::vector<int> apptIDs;
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows())
        apptIDs.push_back(m_list->model()->data(row, Qt::UserRole).toInt());
    // The empty-selection check comes before the manager check, so this warning takes precedence.
    if (apptIDs.empty()) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select at least one valid appointment!"));
        return;
    }
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (!manager) {
        QMessageBox::warning(
            this, QStringLiteral("Error"),
            confirm ? QStringLiteral("Error encountered in appointment confirmation!")
                    : QStringLiteral("Error encountered in appointment cancellation!"));
        return;
    }
    // The manager has told the user of a refused write; no success is claimed then.
    if (!vexa::ui::Stored(manager->StoreResponses(reply, apptIDs)))
        return;
    // After success the dialog stays open with the same list, so further replies can be recorded.
    if (confirm)
        QMessageBox::information(this, QStringLiteral("Appointment Confirmation"),
                                 QStringLiteral("Appointment is now confirmed."));
    else
        QMessageBox::information(this, QStringLiteral("Appointment Cancellation"),
                                 QStringLiteral("Appointment is now cancelled."));
}
