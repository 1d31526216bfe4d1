#pragma once

#include "tray.h"

#include <QHash>

class QSystemTrayIcon;

namespace vexa::ui {

// The desktop's system tray (QSystemTrayIcon), one tray icon per id.
class SystemTray : public ITray
{
    Q_OBJECT
public:
    using ITray::ITray;
    bool IsAvailable() const override;
    void Add(int id, const QIcon &icon, const QString &tip) override;
    void Remove(int id) override;
    bool IsShown(int id) const override;
    void ShowBalloon(int id, const QString &title, const QString &text, int timeoutMs) override;

private:
    QHash<int, QSystemTrayIcon *> m_icons;
};

} // namespace vexa::ui
