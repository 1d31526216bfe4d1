/*
 * Turns each new-SMS notice into a tray balloon, an optional tune and the new-SMS tray icon.
 * ShowNewSMS only queues a copy of the notice to this object's thread. There Show also emits the
 * traffic counter's Arrived signal with the count.
 */
#include "newsmsnotice.h"

#include "shellpictures.h"
#include "tray.h"
#include "ui/widgets/smstraffic.h"

#include <QApplication>

const std::vector<vexa::platform::Tone> &CNewSMSNotice::Tune()
{
    static const std::vector<vexa::platform::Tone> tune{
        {523, 150}, {587, 150}, {659, 150}, {698, 150}, {784, 150}};
    return tune;
}

CNewSMSNotice::CNewSMSNotice(vexa::ui::ITray &tray,
                             std::function<void(const QByteArray &wav)> play, QObject *parent)
    : QObject(parent), m_tray(tray),
      m_play(play ? std::move(play) : [](const QByteArray &wav) {
          if (!vexa::platform::PlayWav(wav))
              QApplication::beep();
      })
{
}

void CNewSMSNotice::ShowNewSMS(const NewSMSNotice &notice)
{
    QMetaObject::invokeMethod(
        this, [this, notice] { Show(notice); }, Qt::QueuedConnection);
}

void CNewSMSNotice::Show(const NewSMSNotice &notice)
{
    Q_EMIT vexa::ui::SmsTraffic::Instance().Arrived(notice.count);
    m_tray.ShowBalloon(vexa::ui::AppTrayIcon, QStringLiteral("Incoming SMS"),
                       QStringLiteral("%1 SMS received.").arg(notice.count), BalloonMs);
    if (notice.playTune) {
        // The WAV is rendered once, on first use, and reused for every later notice.
        static const QByteArray wav = vexa::platform::ToneSequenceWav(Tune());
        m_play(wav);
    }
    if (notice.addNewSMSIcon)
        m_tray.Add(vexa::ui::NewSMSTrayIcon, vexa::ui::NewSMSIcon(),
                   QStringLiteral("New incoming SMS"));
}
