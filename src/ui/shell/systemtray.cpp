#include "systemtray.h"

#include <QSystemTrayIcon>

namespace vexa::ui {

bool SystemTray::IsAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::Add(int id, const QIcon &icon, const QString &tip)
{
    QSystemTrayIcon *&trayIcon = m_icons[id];
    if (!trayIcon) {
        trayIcon = new QSystemTrayIcon(this);
        connect(trayIcon, &QSystemTrayIcon::activated, this,
                [this, id](QSystemTrayIcon::ActivationReason reason) {
                    // Trays that speak the StatusNotifierItem protocol (KDE Plasma, GNOME's
                    // AppIndicator) report only the primary activation, never a double-click:
                    // without it a window hidden in such a tray could not be brought back.
                    if (reason == QSystemTrayIcon::DoubleClick
                        || reason == QSystemTrayIcon::Trigger)
                        Q_EMIT DoubleClicked(id);
                });
    }
    trayIcon->setIcon(icon);
    trayIcon->setToolTip(tip);
    trayIcon->show();
}

void SystemTray::Remove(int id)
{
    if (QSystemTrayIcon *trayIcon = m_icons.value(id))
        trayIcon->hide();
}

bool SystemTray::IsShown(int id) const
{
    const QSystemTrayIcon *trayIcon = m_icons.value(id);
    return trayIcon && trayIcon->isVisible();
}

void SystemTray::ShowBalloon(int id, const QString &title, const QString &text, int timeoutMs)
{
    if (QSystemTrayIcon *trayIcon = m_icons.value(id); trayIcon && trayIcon->isVisible())
        trayIcon->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
}

} // namespace vexa::ui
