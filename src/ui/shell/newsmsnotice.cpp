#include "newsmsnotice.h"

#include "shellpictures.h"
#include "tray.h"
#include "ui/widgets/smsarrivals.h"

#include <QApplication>

CNewSMSNotice::CNewSMSNotice(vexa::ui::ITray &tray, std::function<void()> playTune, QObject *parent)
    : QObject(parent), m_tray(tray),
      m_playTune(playTune ? std::move(playTune) : [] { QApplication::beep(); })
{
}

void CNewSMSNotice::ShowNewSMS(const NewSMSNotice &notice)
{
    QMetaObject::invokeMethod(
        this, [this, notice] { Show(notice); }, Qt::QueuedConnection);
}

void CNewSMSNotice::Show(const NewSMSNotice &notice)
{
    Q_EMIT vexa::ui::SmsArrivals::Instance().Arrived(notice.count);
    m_tray.ShowBalloon(vexa::ui::AppTrayIcon, QStringLiteral("Incoming SMS"),
                       QStringLiteral("%1 SMS received.").arg(notice.count), BalloonMs);
    if (notice.playTune)
        m_playTune();
    if (notice.addNewSMSIcon)
        m_tray.Add(vexa::ui::NewSMSTrayIcon, vexa::ui::NewSMSIcon(),
                   QStringLiteral("New incoming SMS"));
}
