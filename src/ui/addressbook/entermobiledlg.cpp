/*
 * Builds the mobile-number prompt: a line edit, an optional hint and OK/Cancel. The hint's
 * visibility is taken from m_bShowHint each time the dialog is shown. The typed text is copied
 * into m_strMobile only on OK, so after Cancel it keeps its earlier value.
 */
#include "entermobiledlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CEnterMobileDlg::CEnterMobileDlg(QWidget *parent)
    : QDialog(parent), m_mobile(new QLineEdit),
      m_hint(new QLabel(QStringLiteral("(Separate by commas)")))
{
    setWindowTitle(QStringLiteral("Enter Mobile Number"));
    m_mobile->setObjectName(QStringLiteral("mobileEdit"));
    m_hint->setObjectName(QStringLiteral("hintLabel"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mobile);
    layout->addWidget(m_hint);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void CEnterMobileDlg::showEvent(QShowEvent *event)
{
    m_hint->setVisible(m_bShowHint);
    QDialog::showEvent(event);
}

void CEnterMobileDlg::accept()
{
    m_strMobile = m_mobile->text(); // unchecked: the opener reads the numbers
    QDialog::accept();
}
