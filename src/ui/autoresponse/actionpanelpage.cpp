// The action parameter panels of the rule editor page: the run-time controls, which panel
// shows, and moving a panel's contents in and out.
#include "arsui.h"
#include "autoresponse/autoresponsemanager.h"
#include "autoresponsepage.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "tools/toolsmanager.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/widgets/choosedirdlg.h"
#include "ui/widgets/dynamiccombobox.h"
#include "ui/widgets/dynamicctrl.h"
#include "ui/widgets/dynamicedit.h"
#include "ui/widgets/dynamicextedit.h"
#include "ui/widgets/dynamicmultiedit.h"
#include "ui/widgets/dynamicradiobtn.h"
#include "ui/widgets/dynamicshadebtn.h"
#include "ui/widgets/messagetypes.h"
#include "ui/widgets/recipienttext.h"

#include <QLabel>
#include <QSignalBlocker>
#include <functional>

namespace ap = vexa::ui::actionpanels;
using vexa::ui::arsui::Engine;

namespace {

// A combo that says when its list is about to drop down, so the voucher list can be read anew
// each time.
class DropDownCombo : public QComboBox
{
public:
    DropDownCombo(QWidget *parent, std::function<void()> dropping)
        : QComboBox(parent), m_dropping(std::move(dropping))
    {
    }
    void showPopup() override
    {
        // The callback runs before the base class opens the list, so lines it adds or removes are
        // already in place when the list appears.
        m_dropping();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_dropping;
};

class CDropDownComboBox : public CDynamicComboBox
{
public:
    // Right and bottom are passed as left plus width and top plus height, one past the last pixel,
    // the same edges MakeControl gives the other kinds.
    CDropDownComboBox(const QRect &r, std::function<void()> dropping)
        : CDynamicComboBox(r.left(), r.left() + r.width(), r.top(), r.top() + r.height()),
          m_dropping(std::move(dropping))
    {
    }
    QComboBox *Create(QWidget *parent, int controlID) override
    {
        auto *combo = new DropDownCombo(parent, m_dropping);
        // Editable with NoInsert: the user may type in the box, but pressing Enter does not add
        // the typed text as a new line.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return static_cast<QComboBox *>(Place(combo, parent, controlID, Font::System));
    }

private:
    std::function<void()> m_dropping;
};

// Picks the dynamic control class that matches the spec's kind, passing the caption where that
// kind shows one, plus the style bits; the widget itself is made later by Create.
std::unique_ptr<CDynamicControl> MakeControl(const ap::ControlSpec &controlSpec, const QRect &r)
{
    const int left = r.left(), right = r.left() + r.width();
    const int top = r.top(), bottom = r.top() + r.height();
    switch (controlSpec.kind) {
    case ap::Kind::Label:
        return std::make_unique<CDynamicCtrl>(controlSpec.caption, left, right, top, bottom,
                                              controlSpec.style);
    case ap::Kind::Edit:
        return std::make_unique<CDynamicEdit>(left, right, top, bottom, controlSpec.style);
    case ap::Kind::MessageEdit:
        return std::make_unique<CDynamicExtEdit>(left, right, top, bottom, controlSpec.style);
    case ap::Kind::Combo:
        return std::make_unique<CDynamicComboBox>(left, right, top, bottom, controlSpec.style);
    case ap::Kind::Radio:
        return std::make_unique<CDynamicRadioBtn>(controlSpec.caption, left, right, top, bottom,
                                                  controlSpec.style);
    case ap::Kind::Button:
        return std::make_unique<CDynamicShadeBtn>(controlSpec.caption, left, right, top, bottom,
                                                  controlSpec.style);
    case ap::Kind::TextBox:
        return std::make_unique<CDynamicMultiEdit>(left, right, top, bottom, controlSpec.style);
    }
    return nullptr;
}

} // namespace

QWidget *CAutoResponsePage::Control(int id) const
{
    // Controls are stored by offset from FirstControlID. An id below it, past ControlCount or with
    // an empty slot gives nullptr, so callers may probe any id, and the qobject_casts on the
    // result then simply fail.
    const int index = id - ap::FirstControlID;
    if (index < 0 || index >= ap::ControlCount || !m_controls[size_t(index)])
        return nullptr;
    return m_controls[size_t(index)]->Window();
}

QComboBox *CAutoResponsePage::Combo(int id) const
{
    return qobject_cast<QComboBox *>(Control(id));
}

int CAutoResponsePage::DefaultMessageType() const
{
    const CEIManager *eim = CResourceHandler::GetInstance()->GetEIManager();
    return eim ? eim->GetDefaultDCS() : 0;
}

void CAutoResponsePage::CreateActionParameterControls()
{
    // The scale factors are kept in m_xScale and m_yScale; every spec in Controls() is built once
    // with its base rectangle scaled by them.
    m_xScale = ap::ScaleFactor(Engine().GetXScale());
    m_yScale = ap::ScaleFactor(Engine().GetYScale());
    for (const ap::ControlSpec &controlSpec : ap::Controls()) {
        const QRect rect = ap::ScaleRect(controlSpec.base, m_xScale, m_yScale);
        // The voucher combo is the one control not made by MakeControl: its list is read anew from
        // the voucher manager each time it drops down.
        std::unique_ptr<CDynamicControl> control
            = controlSpec.id == ap::VoucherCombo
                  ? std::make_unique<CDropDownComboBox>(rect, [this] { OnVoucherDropDown(); })
                  : MakeControl(controlSpec, rect);
        // Message tags and the counter id are set on the dynamic control before Create is called.
        // The reply text enables a different set of tags from the forward header and sender ID.
        if (auto *message = dynamic_cast<CDynamicExtEdit *>(control.get())) {
            const bool reply = controlSpec.id == ap::ReplyText;
            for (int tag :
                 reply ? std::vector<int>{1, 2, 10, 11, 12, 13, 14} : std::vector<int>{1, 2, 3, 4})
                message->EnableMsgTag(tag, 1);
            // Only the reply text has a counter; the forward header and sender ID count nowhere.
            message->SetCounterID(reply ? int(ap::ReplyCounter) : 0);
        }
        QWidget *window = control->Create(m_form, controlSpec.id);
        // The page owns the dynamic control through the slot for its id; Control later returns
        // that control's Window().
        m_controls[size_t(controlSpec.id - ap::FirstControlID)] = std::move(control);
        if (auto *combo = qobject_cast<QComboBox *>(window)) {
            // The two message type combos get the standard message type list. Panel 7's combos
            // with no fixed items get the form's field names, which is how the five field choices
            // are filled while the delimiter combo keeps its own lines.
            if (controlSpec.id == ap::ReplyType || controlSpec.id == ap::ForwardType)
                vexa::ui::FillMessageTypes(combo);
            else if (controlSpec.panel == 7 && controlSpec.items.isEmpty())
                combo->addItems(m_fieldNames);
            else
                combo->addItems(controlSpec.items);
            // No line starts selected, which is also what ResetPanels writes for most combos.
            combo->setCurrentIndex(-1);
            // The rectangle reaches down to hold the open list; the box itself is one line.
            combo->resize(combo->width(), std::min(combo->height(), combo->sizeHint().height()));
            const int id = controlSpec.id;
            // A line the user picks drops any message type remembered in m_keptTypes, so
            // ReadPanels then reports keptType -1 and Selection uses the picked line.
            connect(combo, &QComboBox::activated, this, [this, id] { m_keptTypes.remove(id); });
        }
        if (auto *button = qobject_cast<QAbstractButton *>(window);
            button && controlSpec.kind == ap::Kind::Button) {
            // Built once for all calls; a Button-kind control whose id has no entry here stays
            // unconnected.
            static const std::map<int, void (CAutoResponsePage::*)()> handlers{
                {ap::ForwardRecipients, &CAutoResponsePage::OnForwardRecipients},
                {ap::ForwardAdvanced, &CAutoResponsePage::OnForwardAdvanced},
                {ap::ProgramBrowse, &CAutoResponsePage::OnBrowseApplication},
                {ap::TextFolderBrowse, &CAutoResponsePage::OnBrowseTextFolder},
                {ap::RetrievalBrowse, &CAutoResponsePage::OnBrowseRetrievalFile},
                {ap::RandomBrowse, &CAutoResponsePage::OnBrowseRandomFile},
                {ap::InsertBrowse, &CAutoResponsePage::OnBrowseInsertFile}};
            if (const auto handler = handlers.find(controlSpec.id); handler != handlers.end())
                connect(button, &QAbstractButton::clicked, this, handler->second);
        }
    }
    // Logoff and Subscribe, the first radios of their groups, start checked, matching ResetPanels;
    // the static_cast relies on both specs being radios.
    for (const int id : {ap::Logoff, ap::Subscribe})
        static_cast<QRadioButton *>(Control(id))->setChecked(true);
}

void CAutoResponsePage::ShowActionPanel(long actionID)
{
    // A control is shown only when its panel number equals the action id, so an id with no panel,
    // such as 12, hides all of them.
    for (const ap::ControlSpec &controlSpec : ap::Controls())
        if (QWidget *window = Control(controlSpec.id))
            window->setVisible(controlSpec.panel == actionID);
}

ap::PanelValues CAutoResponsePage::ReadPanels() const
{
    // Each control goes in by widget type: line and plain text edits into texts, combos into
    // combos, radio buttons into checks; labels and other buttons are skipped.
    ap::PanelValues values;
    for (const ap::ControlSpec &controlSpec : ap::Controls()) {
        QWidget *window = Control(controlSpec.id);
        if (auto *edit = qobject_cast<QLineEdit *>(window))
            values.texts[controlSpec.id] = edit->text();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(window))
            values.texts[controlSpec.id] = text->toPlainText();
        else if (auto *combo = qobject_cast<QComboBox *>(window)) {
            // The line count and every line's item data are recorded, so Select and the voucher
            // lookup can check lines without the widget.
            ap::ComboState &state = values.combos[controlSpec.id];
            state.count = combo->count();
            state.selection = combo->currentIndex();
            for (int line = 0; line < combo->count(); ++line)
                state.itemData.push_back(combo->itemData(line).toLongLong());
            state.keptType = m_keptTypes.value(controlSpec.id, -1);
        } else if (auto *radio = qobject_cast<QRadioButton *>(window))
            values.checks[controlSpec.id] = radio->isChecked();
    }
    values.forward = m_fwdRecipients;
    return values;
}

void CAutoResponsePage::WritePanels(const ap::PanelValues &values)
{
    for (const ap::ControlSpec &controlSpec : ap::Controls()) {
        QWidget *window = Control(controlSpec.id);
        if (auto *edit = qobject_cast<QLineEdit *>(window))
            edit->setText(values.texts.value(controlSpec.id));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(window)) {
            // Set only when the text differs, so an unchanged box keeps its cursor and sends no
            // change signal.
            if (text->toPlainText() != values.texts.value(controlSpec.id))
                text->setPlainText(values.texts.value(controlSpec.id));
        } else if (auto *combo = qobject_cast<QComboBox *>(window)) {
            const ap::ComboState state = values.combos.value(controlSpec.id);
            // The combo's signals are blocked while the selection is written, so handlers tied to
            // its change signals do not run. Only the selection is written back; the lines stay as
            // they are.
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(state.selection);
            // An editable combo can still show typed text with no line selected, so that text is
            // cleared too.
            if (combo->isEditable() && state.selection < 0)
                combo->setEditText(QString());
            // The remembered message type travels through PanelValues, so a type the combo has no
            // line for survives a read, fill and write round trip.
            if (state.keptType >= 0)
                m_keptTypes[controlSpec.id] = state.keptType;
            else
                m_keptTypes.remove(controlSpec.id);
        } else if (auto *radio = qobject_cast<QRadioButton *>(window))
            radio->setChecked(values.checks.value(controlSpec.id));
    }
    m_fwdRecipients = values.forward;
    // Recomputed from the reply text just written: a 12-character reply shows "[12 characters]".
    if (auto *counter = qobject_cast<QLabel *>(Control(ap::ReplyCounter)))
        counter->setText(
            QStringLiteral("[%1 characters]").arg(values.texts.value(ap::ReplyText).size()));
}

void CAutoResponsePage::ResetActionParameterControls()
{
    // Read, reset, write: the reset works on the live combo counts, so Select can check the
    // default message type against them.
    ap::PanelValues values = ReadPanels();
    ap::ResetPanels(values, DefaultMessageType());
    WritePanels(values);
}

void CAutoResponsePage::GetActionParameters(long actionID, QStringList &params) const
{
    params = ap::ReadActionParams(actionID, ReadPanels());
}

void CAutoResponsePage::FillActionPanel(const CAction &action)
{
    // For action 14 the voucher list is loaded first, so the item data ReadPanels records holds
    // the ids FillPanel searches for the stored voucher.
    if (action.ActionID == 14)
        FillVoucherCombo();
    ap::PanelValues values = ReadPanels();
    ap::FillPanel(action, values);
    // The read-only recipient text is rebuilt from the recipients FillPanel parsed.
    if (action.ActionID == 2)
        values.texts[ap::ForwardText] = vexa::ui::RecipientText(values.forward);
    if (action.ActionID == 4)
        m_nShutdownMode = ap::Number(action.Param(0));
    WritePanels(values);
}

void CAutoResponsePage::FillVoucherCombo()
{
    QComboBox *combo = Combo(ap::VoucherCombo);
    // Signals stay blocked while the list is rebuilt; each voucher's id goes in as item data and
    // no line is left selected. Without a tools manager the list stays empty.
    const QSignalBlocker quiet(combo);
    combo->clear();
    std::vector<CVoucher> vouchers;
    if (CToolsManager *tools = CResourceHandler::GetInstance()->GetToolsManager())
        tools->GetVoucherManager().GetAllVouchers(vouchers);
    for (const CVoucher &voucher : vouchers)
        combo->addItem(voucher.VoucherName, qint64(voucher.VoucherID));
    combo->setCurrentIndex(-1);
}

void CAutoResponsePage::OnVoucherDropDown()
{
    FillVoucherCombo();
}

void CAutoResponsePage::OnForwardRecipients()
{
    CRecipientDlg picker;
    // Seeded with the current recipients; on cancel nothing changes, and on accept the list is
    // replaced and the read-only text rebuilt from it.
    picker.SetRecipients(m_fwdRecipients);
    if (picker.exec() != QDialog::Accepted)
        return;
    m_fwdRecipients = picker.m_recipients;
    static_cast<QPlainTextEdit *>(Control(ap::ForwardText))
        ->setPlainText(vexa::ui::RecipientText(m_fwdRecipients));
}

void CAutoResponsePage::OnForwardAdvanced()
{
    // This dialog is not given the current recipients, and its accepted results replace the whole
    // forward list.
    CAdvSelectDlg select;
    if (select.exec() != QDialog::Accepted)
        return;
    m_fwdRecipients = select.m_results;
    static_cast<QPlainTextEdit *>(Control(ap::ForwardText))
        ->setPlainText(vexa::ui::RecipientText(m_fwdRecipients));
}

void CAutoResponsePage::BrowseFile(int editID, const QString &filter, bool mustExist)
{
    // The third flag and the xlsx default suffix are passed only when the file need not exist; a
    // cancelled choice gives an empty path and leaves the edit unchanged.
    const QString path = vexa::ui::arsui::ChooseFileToOpen(
        this, {filter, QStringLiteral("All Files (*)")}, !mustExist,
        mustExist ? QString() : QStringLiteral("xlsx"));
    if (!path.isEmpty())
        static_cast<QLineEdit *>(Control(editID))->setText(path);
}

void CAutoResponsePage::OnBrowseApplication()
{
    BrowseFile(ap::ProgramPath, QStringLiteral("Executable Files (*.exe *.bat)"), true);
}

void CAutoResponsePage::OnBrowseTextFolder()
{
    CChooseDirDlg folder;
    if (folder.exec() == QDialog::Accepted)
        static_cast<QLineEdit *>(Control(ap::TextFolder))->setText(folder.GetSelectedPath());
}

namespace {
const QString ExcelFilter = QStringLiteral("MS Excel Files (*.xlsx *.xls)");
} // namespace

void CAutoResponsePage::OnBrowseRetrievalFile()
{
    BrowseFile(ap::RetrievalFile, ExcelFilter, true);
}

void CAutoResponsePage::OnBrowseRandomFile()
{
    BrowseFile(ap::RandomFile, ExcelFilter, true);
}

void CAutoResponsePage::OnBrowseInsertFile()
{
    // The insertion workbook is the only one browsed with mustExist false.
    BrowseFile(ap::InsertFile, ExcelFilter, false);
}
