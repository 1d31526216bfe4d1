/*
 * Builds a non-modal notice with an information icon, a word-wrapped and selectable text, and a
 * single Quit button. Show replaces the text and brings the window up only if it is hidden. Every
 * rejection, whether from Quit or from closing the window, sets the flag that QuitAsked reports,
 * so the waiting start can poll it between tries.
 */
#include "startwaitnotice.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vexa::ui {

StartWaitNotice::StartWaitNotice(QWidget *parent)
    : QDialog(parent), m_text(new QLabel), m_quitButton(new QPushButton(QStringLiteral("Quit")))
{
    setWindowTitle(QStringLiteral("Vexa"));
    setObjectName(QStringLiteral("startWaitNotice"));
    m_text->setObjectName(QStringLiteral("waitText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(460);
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    // Quit goes through reject, the same path as Escape and the close button, so each of them
    // counts as quitting.
    connect(m_quitButton, &QPushButton::clicked, this, &StartWaitNotice::reject);

    auto *icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto *message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(m_text, 1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_quitButton, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(buttons);
}

void StartWaitNotice::Show(const QString &text)
{
    m_text->setText(text);
    // Resizing after the new text lets the window grow or shrink to the wrapped message.
    adjustSize();
    // A repeated Show only updates the text, so the window is not raised or reactivated on every
    // try.
    if (!isVisible()) {
        show();
        raise();
        activateWindow();
    }
}

void StartWaitNotice::reject()
{
    // The flag is set before the base reject hides the dialog, so it already holds when anything
    // reacting to the hide asks.
    m_quit = true;
    QDialog::reject();
}

} // namespace vexa::ui
