/*
 * Builds the folder picker: a read-only path field above the folder tree, the drive list below it,
 * then OK and Cancel. The tree holds the chosen path. Its PathChanged signal refreshes the field,
 * and choosing a drive refills the tree from that volume's root. m_driveRoot remembers the volume
 * last shown, so a drive that fails its check can be put back in the list. OK records the tree's
 * path as the folder later pickers start from, then closes the dialog.
 */
#include "choosedirdlg.h"

#include "directorytree.h"
#include "drivecombo.h"
#include "namedlabel.h"
#include "pickerfolder.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

CChooseDirDlg::CChooseDirDlg(QWidget *parent, const QString &startFolder)
    : QDialog(parent), m_path(new QLineEdit), m_tree(new CDirectoryTree), m_drives(new CDriveCombo)
{
    setObjectName(QStringLiteral("chooseDirDlg"));
    setWindowTitle(QStringLiteral("Choose Directory"));
    m_path->setObjectName(QStringLiteral("pathEdit"));
    m_path->setReadOnly(true);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_drives->setObjectName(QStringLiteral("driveCombo"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        vexa::ui::RememberPickedFolder(GetSelectedPath());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(
        vexa::ui::NamedLabel(QStringLiteral("pathLabel"), QStringLiteral("Directory Name : ")), 0,
        0);
    layout->addWidget(m_path, 0, 1);
    layout->addWidget(m_tree, 1, 0, 1, 2);
    layout->addWidget(
        vexa::ui::NamedLabel(QStringLiteral("driveLabel"), QStringLiteral("Drive : ")), 2, 0);
    layout->addWidget(m_drives, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    resize(380, 420);

    connect(m_tree, &CDirectoryTree::PathChanged, this, &CChooseDirDlg::ShowPath);
    connect(m_drives, &QComboBox::activated, this, &CChooseDirDlg::OnDriveChosen);

    // The drive list is filled before the tree so that m_driveRoot is known. If no volume holds
    // the start folder, currentIndex is -1 and RootAt returns an empty root.
    const QString start = startFolder.isEmpty() ? vexa::ui::PickerStartFolder() : startFolder;
    m_drives->Fill(start);
    m_driveRoot = m_drives->RootAt(m_drives->currentIndex());
    m_tree->Fill(start);
    // The tree's Fill sets its path without emitting PathChanged, because the new current item's
    // path already equals it, so the field is filled here.
    ShowPath();
}

QString CChooseDirDlg::GetSelectedPath() const
{
    return m_tree->Path();
}

void CChooseDirDlg::ShowPath()
{
    m_path->setText(m_tree->Path());
}

void CChooseDirDlg::OnDriveChosen(int index)
{
    if (!m_drives->CheckDrive(index)) {
        m_drives->SelectDrive(m_driveRoot); // the drive that is not ready is not taken
        return;
    }
    m_driveRoot = m_drives->RootAt(index);
    m_tree->Fill(m_driveRoot);
    ShowPath();
}
