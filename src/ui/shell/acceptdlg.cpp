/*
 * Builds an acknowledgement dialog with a word-wrapped message above a right-aligned OK button
 * that accepts it. The public caption, button text and message fields reach the widgets only in
 * showEvent. Values set after construction but before showing therefore take effect.
 */
#include "acceptdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAcceptDlg::CAcceptDlg(QWidget *parent)
    : QDialog(parent), m_messageLabel(new QLabel), m_okButton(new QPushButton)
{
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(true);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK is pressed by Enter.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addLayout(buttons);
}

// The strings are applied when the dialog opens, so the caller can change them until then.
void CAcceptDlg::showEvent(QShowEvent *event)
{
    setWindowTitle(m_caption);
    m_okButton->setText(m_buttonText);
    m_messageLabel->setText(m_message);
    QDialog::showEvent(event);
}
