/*
 * Edits e-voucher definitions through the voucher engine and lists who claimed the selected
 * voucher. The first show fills the controls and the voucher list. Selecting a voucher loads it
 * into the form and reveals the claims area. Add, update and delete read the form, check it, store
 * it through the engine, and then return to an unselected form with a reloaded list.
 * SetVoucherSelected alone switches the buttons and claims area between editing a stored voucher
 * and entering a new one. The claimed list is filled by OnRetrieveClaimed and emptied whenever the
 * selection changes.
 */
#include "voucherdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "arsui.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "ruleeditorrules.h"
#include "tools/toolsmanager.h"
#include "tools/toolstexts.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/messagetypes.h"
#include "ui/widgets/sortlistctrl.h"
#include "ui/widgets/sortlistproxy.h"
#include "ui_voucherdlg.h"

#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

// The serial cell of each claimed row holds the item's VoucherItemID under this role.
constexpr int ItemDataRole = Qt::UserRole;

// Every engine call goes through here. The tools manager is dereferenced without a check, so the
// resource handler must be fully set up before any voucher action.
CVoucherManager &VoucherEngine()
{
    return CResourceHandler::GetInstance()->GetToolsManager()->GetVoucherManager();
}

} // namespace

CVoucherDlg::CVoucherDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CVoucherDlg>()),
      m_created(vexa::platform::Clock::Now())
{
    m_ui->setupUi(this);
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    for (QLineEdit *number : {m_ui->quantityEdit, m_ui->maxPerPersonEdit})
        number->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]*")), number));
    m_ui->claimedList->setModel(&m_claimedModel);
    connect(m_ui->voucherList, &QListWidget::itemSelectionChanged, this,
            &CVoucherDlg::OnSelchangeVoucherList);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CVoucherDlg::OnAddVoucher);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CVoucherDlg::OnDeleteVoucher);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CVoucherDlg::OnUpdateVoucher);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CVoucherDlg::OnClearEntries);
    connect(m_ui->retrieveButton, &QPushButton::clicked, this, &CVoucherDlg::OnRetrieveClaimed);
}

CVoucherDlg::~CVoucherDlg() = default;

CSortListCtrl *CVoucherDlg::ClaimedList() const
{
    return m_ui->claimedList;
}

void CVoucherDlg::showEvent(QShowEvent *event)
{
    // The set-up runs on the first show only; m_initialised stops later shows from resetting the
    // form and reloading the list.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CVoucherDlg::OnInitDialog()
{
    for (CShadeButton *button : {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton,
                                 m_ui->clearButton, m_ui->retrieveButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    for (int tag : {1, 2, 15, 16, 17})
        m_ui->contentEdit->EnableMsgTag(tag, 1);
    // The dialog starts unselected: Add is enabled and the claims area is hidden.
    SetVoucherSelected(false);
    m_claimedModel.setHorizontalHeaderLabels({QStringLiteral("Serial No."),
                                              QStringLiteral("Mobile No."), QStringLiteral("Name"),
                                              QStringLiteral("Date/Time")});
    // "Date/Time" is wider than the form's 120 pixels, to show the whole date and time.
    for (int column = 0; column < 4; ++column)
        m_ui->claimedList->setColumnWidth(column, column == 3 ? 190 : 120);
    // This column's text begins with a month name, so it sorts by date-time; OnRetrieveClaimed
    // stores the QDateTime under SortValueRole for this.
    m_ui->claimedList->ColumnType[3] = vexa::ui::SortAsDateTime;
    m_ui->claimedList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette colours = m_ui->claimedList->palette();
    colours.setColor(QPalette::Base, QColor(250, 254, 175));
    m_ui->claimedList->setPalette(colours);
    vexa::ui::FillMessageTypes(m_ui->messageTypeCombo);
    // The first message type is the HTTP SMS default device, whereas OnClearEntries later picks
    // the EI manager's default DCS, so the two may differ.
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo,
                                CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice());
    m_ui->statusCombo->setCurrentIndex(0);
    LoadVoucherList();
    // These zeros differ from the 1000 and 1 set after a clear. Saving without editing is refused,
    // since quantity and the per-person limit must both be above zero.
    m_ui->quantityEdit->setText(QStringLiteral("0"));
    m_ui->maxPerPersonEdit->setText(QStringLiteral("0"));
    m_ui->curNumEdit->setText(QStringLiteral("0"));
    m_ui->fromDate->setDateTime(m_created);
    m_ui->toDate->setDateTime(m_created);
    OnChangeContent();
}

void CVoucherDlg::SetVoucherSelected(bool selected)
{
    // Add is only for a new voucher, and Delete and Update need a selected one; Clear is always
    // available.
    m_ui->addButton->setEnabled(!selected);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(selected);
    m_ui->updateButton->setEnabled(selected);
    // The claims controls appear only with a selection, because retrieval uses the selected
    // voucher's ID.
    for (QWidget *claims : std::initializer_list<QWidget *>{m_ui->retrieveButton, m_ui->claimedList,
                                                            m_ui->curNumLabel, m_ui->curNumEdit})
        claims->setVisible(selected);
}

qint32 CVoucherDlg::SelectedVoucherID() const
{
    // The ID carried by the selected list item, narrowed to 32 bits. OnSelchangeVoucherList treats
    // 0 as no voucher.
    return qint32(vexa::ui::arsui::SelectedID(m_ui->voucherList));
}

void CVoucherDlg::LoadVoucherList()
{
    // Names and IDs are gathered in the same order, so each list row carries its own voucher's ID.
    m_vouchers.clear();
    VoucherEngine().GetAllVouchers(m_vouchers);
    QStringList names;
    std::vector<qint64> ids;
    for (const CVoucher &voucher : m_vouchers) {
        names << voucher.VoucherName;
        ids.push_back(voucher.VoucherID);
    }
    vexa::ui::arsui::FillNameList(m_ui->voucherList, names, ids);
}

void CVoucherDlg::ShowVoucher(const CVoucher &voucher)
{
    m_ui->nameEdit->setText(voucher.VoucherName);
    // Status 0 and 1 map to the combo's rows. Any other stored value leaves the combo unselected
    // (-1), and ValidateVoucher then refuses to save until one is picked.
    m_ui->statusCombo->setCurrentIndex(voucher.Status <= 1 ? voucher.Status : -1);
    m_ui->quantityEdit->setText(QString::number(voucher.Quantity));
    m_ui->fromDate->setDateTime(voucher.ValidFrom);
    m_ui->toDate->setDateTime(voucher.ValidTill);
    m_ui->contentEdit->setPlainText(voucher.Content);
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo, voucher.DCS);
    m_ui->maxPerPersonEdit->setText(QString::number(voucher.MaxVoucherPerMobile));
    m_ui->prefixEdit->setText(voucher.SerialPrefix);
    m_ui->curNumEdit->setText(QString::number(voucher.CurNum));
}

void CVoucherDlg::OnSelchangeVoucherList()
{
    const qint32 voucherID = SelectedVoucherID();
    // A zero ID leaves the form as it is.
    if (!voucherID)
        return;
    SetVoucherSelected(true);
    // The previous voucher's claims are removed; the new voucher's appear only after a retrieve.
    m_claimedModel.removeRows(0, m_claimedModel.rowCount());
    CVoucher voucher;
    VoucherEngine().GetVoucher(voucherID, voucher);
    ShowVoucher(voucher);
    OnChangeContent();
}

int CVoucherDlg::ValidateVoucher(const CVoucher &voucher, int status, int messageType,
                                 QString &message)
{
    // Checks run in a fixed order and only the first failure's message is given, so an empty name
    // hides a bad quantity. A start equal to the end passes; only a start after the end is
    // refused. The result is 1 on success and 0 with the message set.
    if (voucher.VoucherName.isEmpty())
        message = QStringLiteral("Please enter a voucher name!");
    else if (voucher.Content.isEmpty())
        message = QStringLiteral("eVoucher content cannot be empty!");
    else if (status < 0)
        message = QStringLiteral("Please select a valid status!");
    else if (messageType < 0)
        message = QStringLiteral("Please select a valid message type!");
    else if (voucher.Quantity <= 0)
        message = QStringLiteral("Quantity of voucher must be more than zero!");
    else if (voucher.ValidFrom > voucher.ValidTill)
        message = QStringLiteral("Valid period is not acceptable!");
    else if (voucher.MaxVoucherPerMobile <= 0)
        message = QStringLiteral("Maximum voucher per person must be more than zero!");
    else
        return 1;
    return 0;
}

bool CVoucherDlg::ReadForm(CVoucher &voucher, const QString &errorCaption) const
{
    voucher.VoucherName = m_ui->nameEdit->text();
    // Empty or non-numeric text becomes 0 here, which the quantity check refuses.
    voucher.Quantity = m_ui->quantityEdit->text().toInt();
    voucher.ValidFrom = m_ui->fromDate->dateTime();
    voucher.ValidTill = m_ui->toDate->dateTime();
    voucher.Content = m_ui->contentEdit->toPlainText();
    voucher.MaxVoucherPerMobile = m_ui->maxPerPersonEdit->text().toInt();
    voucher.SerialPrefix = m_ui->prefixEdit->text();
    const int status = m_ui->statusCombo->currentIndex();
    const int messageType = m_ui->messageTypeCombo->currentIndex();
    // Negative selections are clamped to 0 for storage. The unclamped values go to
    // ValidateVoucher, so having no selection still fails.
    voucher.Status = quint8(std::max(0, status));
    voucher.DCS = quint8(std::max(0, messageType));
    QString message;
    if (ValidateVoucher(voucher, status, messageType, message))
        return true;
    // The const_cast only supplies a parent widget for the message box.
    QMessageBox::warning(const_cast<CVoucherDlg *>(this), errorCaption, message);
    return false;
}

void CVoucherDlg::OnAddVoucher()
{
    CVoucher voucher;
    // A new voucher goes to the engine with ID 0 and current serial number 1.
    voucher.VoucherID = 0;
    voucher.CurNum = 1;
    if (!ReadForm(voucher, QStringLiteral("Error in adding voucher")))
        return;
    // ReportStore reports the engine's result and receives OnClearEntries, which reloads the list
    // and resets the form.
    vexa::ui::arsui::ReportStore(this, VoucherEngine().AddVoucher(voucher),
                                 QStringLiteral("Add Voucher"),
                                 QStringLiteral("New voucher added!"), QStringLiteral("voucher"),
                                 QStringLiteral("added"), [this] { OnClearEntries(); });
}

void CVoucherDlg::OnUpdateVoucher()
{
    CVoucher voucher;
    // The ID comes from the list selection, not the form. The current-number field is never read
    // by ReadForm, so it only displays.
    voucher.VoucherID = SelectedVoucherID();
    if (!ReadForm(voucher, QStringLiteral("Error in updating voucher")))
        return;
    // The engine keeps the stored current serial number.
    vexa::ui::arsui::ReportStore(this, VoucherEngine().UpdateVoucher(voucher),
                                 QStringLiteral("Update Voucher"),
                                 QStringLiteral("Voucher updated!"), QStringLiteral("voucher"),
                                 QStringLiteral("updated"), [this] { OnClearEntries(); });
}

void CVoucherDlg::OnDeleteVoucher()
{
    // The ID is captured by value, so the deletion applies to the voucher selected when Delete was
    // pressed.
    const qint32 voucherID = SelectedVoucherID();
    vexa::ui::arsui::ConfirmDelete(
        this, QStringLiteral("Delete Voucher"),
        QStringLiteral("Are you sure to delete this voucher?"), QStringLiteral("Voucher deleted!"),
        QStringLiteral("voucher"), [voucherID] { return VoucherEngine().DeleteVoucher(voucherID); },
        [this] { OnClearEntries(); });
}

void CVoucherDlg::OnClearEntries()
{
    // The list is reloaded first, so it reflects the last add, update or delete before the form
    // returns to new-voucher mode.
    LoadVoucherList();
    SetVoucherSelected(false);
    vexa::ui::arsui::DropSelection(m_ui->voucherList);
    m_ui->nameEdit->clear();
    m_ui->contentEdit->clear();
    m_ui->prefixEdit->clear();
    // New-voucher defaults of 1000 and 1 pass validation, unlike the zeros of the first show.
    m_ui->quantityEdit->setText(QStringLiteral("1000"));
    m_ui->maxPerPersonEdit->setText(QStringLiteral("1"));
    m_ui->statusCombo->setCurrentIndex(0);
    const CEIManager *eim = CResourceHandler::GetInstance()->GetEIManager();
    // Without an EI manager, message type 0 is chosen.
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo, eim ? eim->GetDefaultDCS() : 0);
    const QDateTime now = vexa::platform::Clock::Now();
    m_ui->fromDate->setDateTime(now);
    m_ui->toDate->setDateTime(now);
    OnChangeContent();
}

void CVoucherDlg::OnChangeContent()
{
    // Counts UTF-16 units: "Hello" shows "[5 characters]", while a character outside the basic
    // plane counts as two.
    m_ui->counterLabel->setText(
        QStringLiteral("[%1 characters]").arg(m_ui->contentEdit->toPlainText().size()));
}

void CVoucherDlg::OnRetrieveClaimed()
{
    m_items.clear();
    // Claims are fetched again on each retrieve, and the view is cleared and rebuilt from m_items.
    VoucherEngine().GetVoucherItems(SelectedVoucherID(), m_items);
    m_claimedModel.removeRows(0, m_claimedModel.rowCount());
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    for (const CVoucherItem &item : m_items) {
        QString name;
        // Without an address book manager, the Name column stays empty.
        if (book)
            book->GetNameByMobile(name, item.MobileNum);
        auto *serial = new QStandardItem(item.SerialNum);
        serial->setData(item.VoucherItemID, ItemDataRole);
        auto *claimed = new QStandardItem(
            vexa::tools::EnglishDate(item.DateTime, QStringLiteral("MMMM dd, yyyy HH:mm:ss")));
        // The raw QDateTime backs the SortAsDateTime column set at start-up.
        claimed->setData(item.DateTime, vexa::ui::SortValueRole);
        m_claimedModel.appendRow(
            {serial, new QStandardItem(item.MobileNum), new QStandardItem(name), claimed});
    }
}
