/*
 * Collects a name, description and mobile-number range, checks them, then stores one new contact
 * group and asks the address book to generate a contact for every number in the range. On OK,
 * accept copies the widgets into the public string members. ValidateEntries then parses the two
 * numbers with LeadingNumber into m_nFirstMobile and m_nLastMobile, so it must run after that
 * copy. Only when both the group and its contacts are stored does the dialog close with Accepted.
 */
#include "genvirtualgrpdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "textlimit.h"
#include "ui_genvirtualgrpdlg.h"

#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <limits>

CGenVirtualGrpDlg::CGenVirtualGrpDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CGenVirtualGrpDlg>())
{
    m_ui->setupUi(this);
    for (CShadeButton *button : {m_ui->okButton, m_ui->cancelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    // Both number edits accept digits only, including an empty text, so blanks reach
    // ValidateEntries and get its own message.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    m_ui->startNumberEdit->setValidator(new QRegularExpressionValidator(digits, this));
    m_ui->endNumberEdit->setValidator(new QRegularExpressionValidator(digits, this));
    vexa::ui::LimitText(m_ui->descriptionEdit, DescriptionLimit);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CGenVirtualGrpDlg::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CGenVirtualGrpDlg::~CGenVirtualGrpDlg() = default;

quint64 CGenVirtualGrpDlg::LeadingNumber(const QString &text)
{
    // Counts the run of ASCII digits at the start, so "0123abc" parses as "0123", giving 123.
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= QLatin1Char('0')
           && text[digits] <= QLatin1Char('9'))
        ++digits;
    // At most 15 digits reach here (the edits' limit), well inside 64 bits; more saturate.
    bool ok = false;
    const quint64 value = text.left(digits).toULongLong(&ok);
    // A failed conversion with digits present means the value did not fit, so it saturates to the
    // maximum. No digits at all gives 0.
    return ok ? value : (digits ? std::numeric_limits<quint64>::max() : 0);
}

bool CGenVirtualGrpDlg::ValidateEntries(QString &errorText)
{
    if (m_strGroupName.isEmpty()) {
        errorText = QStringLiteral("Virtual Group's name cannot be empty!");
        return false;
    }
    if (m_strStartNumber.isEmpty()) {
        errorText = QStringLiteral("Starting mobile number cannot be empty!");
        return false;
    }
    if (m_strEndNumber.isEmpty()) {
        errorText = QStringLiteral("Ending mobile number cannot be empty!");
        return false;
    }
    m_nFirstMobile = LeadingNumber(m_strStartNumber);
    m_nLastMobile = LeadingNumber(m_strEndNumber);
    // Equal numbers fail too, so a range must hold at least two numbers.
    if (!(m_nLastMobile > m_nFirstMobile)) {
        errorText = QStringLiteral("Ending number should be larger than starting number!");
        return false;
    }
    // The count includes both ends: 90000000 to 90009999 gives 10000 members and passes, while
    // ending at 90010000 gives 10001 and fails.
    if (m_nLastMobile - m_nFirstMobile + 1 > MaxMembers) {
        errorText = QStringLiteral("Maximum number of members should not exceed %1!")
                        .arg(QString::number(MaxMembers));
        return false;
    }
    return true;
}

void CGenVirtualGrpDlg::accept()
{
    // The members are filled from the widgets before validation, so they hold the last attempt
    // even when it is refused.
    m_strGroupName = m_ui->groupNameEdit->text();
    m_strDescription = m_ui->descriptionEdit->toPlainText();
    m_strStartNumber = m_ui->startNumberEdit->text();
    m_strEndNumber = m_ui->endNumberEdit->text();
    QString errorText;
    if (!ValidateEntries(errorText)) {
        QMessageBox::warning(this, QStringLiteral("Error in entries"), errorText);
        return;
    }
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    // The contacts join the group this call stored, never whichever group is highest: when the
    // group cannot be stored nothing is generated, and the engine has told the user why.
    long grpID = 0;
    // grpID receives the stored group's ID, which the generated contacts then refer to.
    if (addrBk.AddGroup(m_strGroupName, m_strDescription, {}, &grpID) != CBaseAddrBkManager::Ok)
        return;
    CVirtualUser range;
    range.GrpID = grpID;
    range.Name = m_strGroupName;
    range.FirstNumber = m_nFirstMobile;
    range.LastNumber = m_nLastMobile;
    if (addrBk.AddVirtualGroupContacts(range) != CBaseAddrBkManager::Ok) {
        // No half-made virtual group stays behind to be made again by the next OK.
        addrBk.DeleteGroup(grpID);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Add Virtual Group"),
                             QStringLiteral("New Virtual Group added!"));
    QDialog::accept();
}
