#include "splashdlg.h"

#include "shellpictures.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

CSplashDlg::CSplashDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("splashDialog"));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("splashPicture"));
    picture->setPixmap(vexa::ui::ShellPicture(312));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A coarse timer may fire up to 5% early; the picture stays its full time.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(TimerPeriodMs);
    connect(m_timer, &QTimer::timeout, this, &CSplashDlg::OnTimer);
}

void CSplashDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (isModal())
        m_timer->start();
}

void CSplashDlg::OnTimer()
{
    m_timer->stop();
    // The picture stays up while the event loop runs, rather than behind a blocked thread.
    QTimer::singleShot(HoldMs, Qt::PreciseTimer, this, &QDialog::accept);
}
