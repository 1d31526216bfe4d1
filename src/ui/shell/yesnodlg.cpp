/*
 * Asks a yes/no question with texts the caller may replace. The caller sets the public caption,
 * button and message strings after construction; showEvent copies them into the window, label and
 * buttons, so changes made before each showing appear. Yes accepts and No rejects, each recording
 * m_result; Esc or the close box leave m_result as it was, No on a fresh dialog.
 */
#include "yesnodlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CYesNoDlg::CYesNoDlg(QWidget *parent)
    : QDialog(parent), m_messageLabel(new QLabel), m_yesButton(new QPushButton),
      m_noButton(new QPushButton)
{
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(true);
    m_yesButton->setObjectName(QStringLiteral("yesButton"));
    m_noButton->setObjectName(QStringLiteral("noButton"));
    // Storing the answer before accept() lets callers read m_result once exec() returns.
    connect(m_yesButton, &QPushButton::clicked, this, [this] {
        m_result = Yes;
        accept();
    });
    connect(m_noButton, &QPushButton::clicked, this, [this] {
        m_result = No;
        reject();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yesButton);
    buttons->addWidget(m_noButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addLayout(buttons);
}

// Texts are applied on every showing, not once in the constructor.
void CYesNoDlg::showEvent(QShowEvent *event)
{
    setWindowTitle(m_caption);
    m_yesButton->setText(m_yesText);
    m_noButton->setText(m_noText);
    m_messageLabel->setText(m_message);
    QDialog::showEvent(event);
}
