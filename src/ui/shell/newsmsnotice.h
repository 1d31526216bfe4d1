#pragma once

#include "eim/newsmsnotifier.h"

#include "platform/tonesequence.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <vector>

namespace vexa::ui {
class ITray;
}

// Shows the notice the external interface manager raises when SMS arrive: a balloon on the
// program's tray icon, the tune, and the "New incoming SMS" icon. The manager calls it from a
// modem's inbox thread; the work is queued to the user-interface thread and the caller never
// waits. Notices still queued when this object goes are dropped with it.
class CNewSMSNotice : public QObject, public INewSMSNotifier
{
    Q_OBJECT
public:
    static constexpr int BalloonMs = 5000;

    // The tune: five rising notes of 150 ms each.
    static const std::vector<vexa::platform::Tone> &Tune();

    // The tune goes to `play` as a WAV; by default to the system's sound player, and where none
    // can start, the desktop's beep stands in.
    explicit CNewSMSNotice(vexa::ui::ITray &tray,
                           std::function<void(const QByteArray &wav)> play = {},
                           QObject *parent = nullptr);
    void ShowNewSMS(const NewSMSNotice &notice) override;

private:
    void Show(const NewSMSNotice &notice);

    vexa::ui::ITray &m_tray;
    std::function<void(const QByteArray &wav)> m_play;
};
