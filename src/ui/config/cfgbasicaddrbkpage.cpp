/*
 * Address-book settings page: Load copies the address book manager's values into the controls, and
 * Apply writes them back. Check boxes, groups and radios report a change only when they differ
 * from the stored value. Text fields and the import-format combo are tracked by the base class.
 * The sheet-name field is enabled only while the Excel format is chosen, both on load and on every
 * combo change.
 */
#include "cfgbasicaddrbkpage.h"

#include "addressbook/areacodechoice.h"
#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "ui_cfgbasicaddrbkpage.h"

#include <limits>

using vexa::ui::config::NumberValue;
using vexa::ui::config::PageKind;

CCfgBasicAddrBkPage::CCfgBasicAddrBkPage(QWidget *parent)
    : CCfgPage(PageKind::AddressBook, parent), m_ui(std::make_unique<Ui::CCfgBasicAddrBkPage>())
{
    m_ui->setupUi(this);
    // The user ID offset field takes 0 up to the largest int.
    AddNumberField(m_ui->userIDOffsetEdit, 0, std::numeric_limits<int>::max());

    TrackClick(m_ui->areaCodeGroup, [this] {
        // Because the test compares against the stored value, toggling twice reports no change.
        return int(m_ui->areaCodeGroup->isChecked()) != AddressBook()->GetIncludeAreaCode();
    });
    TrackClick(m_ui->userIDGroup, [this] {
        return int(m_ui->userIDGroup->isChecked()) != AddressBook()->GetAutoInsertUserID();
    });
    TrackClick(m_ui->duplicationCheck, [this] {
        return int(m_ui->duplicationCheck->isChecked()) != AddressBook()->GetDuplicationCheck();
    });
    for (QRadioButton *radio : {m_ui->subscribeRadio, m_ui->noSubscribeRadio})
        TrackClick(radio, [this] {
            // The stored flag is the inverse of Subscribe: nonzero means no subscription, as in
            // Load and Apply. Both radios share this test. For example, stored 1 with "no
            // subscribe" checked gives true != true, so no change.
            return m_ui->noSubscribeRadio->isChecked()
                   != (AddressBook()->GetDefaultSMSSubscribe() != 0);
        });
    TrackSelection(m_ui->importFormatCombo);
    connect(m_ui->importFormatCombo, &QComboBox::currentIndexChanged, this,
            &CCfgBasicAddrBkPage::EnableSheetName);
    for (QLineEdit *edit :
         {m_ui->areaCodeEdit, m_ui->ssNameEdit, m_ui->userIDIniEdit, m_ui->userIDOffsetEdit})
        TrackText(edit);
}

CCfgBasicAddrBkPage::~CCfgBasicAddrBkPage() = default;

void CCfgBasicAddrBkPage::EnableSheetName()
{
    // A sheet name applies only to Excel imports; for other formats the field is disabled but
    // keeps its text.
    m_ui->ssNameEdit->setEnabled(m_ui->importFormatCombo->currentIndex() == ExcelFormat);
}

void CCfgBasicAddrBkPage::Load()
{
    const CBaseAddrBkManager *book = AddressBook();
    m_ui->areaCodeGroup->setChecked(book->GetIncludeAreaCode() != 0);
    m_ui->areaCodeEdit->setText(book->GetDefaultAreaCode());
    // A stored 0 means new contacts subscribe by default.
    const bool subscribe = book->GetDefaultSMSSubscribe() == 0;
    m_ui->subscribeRadio->setChecked(subscribe);
    m_ui->noSubscribeRadio->setChecked(!subscribe);
    // The stored import setting is used directly as the combo index, and Apply stores the index
    // back the same way.
    SelectIndex(m_ui->importFormatCombo, book->GetDefImportDelimeter());
    m_ui->duplicationCheck->setChecked(book->GetDuplicationCheck() != 0);
    m_ui->ssNameEdit->setText(book->GetSSName());
    m_ui->userIDGroup->setChecked(book->GetAutoInsertUserID() != 0);
    m_ui->userIDIniEdit->setText(book->GetUserIDIni());
    m_ui->userIDOffsetEdit->setText(QString::number(book->GetUserIDOffset()));
    // Runs after the combo is set, so the sheet-name field matches the loaded format.
    EnableSheetName();
}

void CCfgBasicAddrBkPage::Apply()
{
    CBaseAddrBkManager *book = AddressBook();
    book->SetIncludeAreaCode(m_ui->areaCodeGroup->isChecked() ? 1 : 0);
    // The area code goes through ChooseDefaultAreaCode with the book and the typed text rather
    // than a direct setter.
    vexa::addressbook::ChooseDefaultAreaCode(*book, m_ui->areaCodeEdit->text());
    book->SetDefaultSMSSubscribe(m_ui->noSubscribeRadio->isChecked() ? 1 : 0);
    book->SetDuplicationCheck(m_ui->duplicationCheck->isChecked() ? 1 : 0);
    book->SetSSName(m_ui->ssNameEdit->text());
    book->SetAutoInsertUserID(m_ui->userIDGroup->isChecked() ? 1 : 0);
    book->SetUserIDIni(m_ui->userIDIniEdit->text());
    // The offset text is read through NumberValue and narrowed to int.
    book->SetUserIDOffset(int(NumberValue(m_ui->userIDOffsetEdit->text())));
    book->SetDefImportDelimeter(SelectedIndex(m_ui->importFormatCombo));
}
