#pragma once

#include <QIcon>
#include <QObject>

namespace vexa::ui {

enum TrayIconId
{
    AppTrayIcon = 128,
    NewSMSTrayIcon = 419
};

// The program's icons in the system tray. The main frame works through this so tests can say
// whether a tray exists and double-click an icon.
class ITray : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool IsAvailable() const = 0;
    virtual void Add(int id, const QIcon &icon, const QString &tip) = 0;
    virtual void Remove(int id) = 0;
    virtual bool IsShown(int id) const = 0;
    // A balloon with the information icon on a shown icon; the icon and its tip stay as they are.
    virtual void ShowBalloon(int id, const QString &title, const QString &text, int timeoutMs) = 0;

Q_SIGNALS:
    // The user opened an icon: a double-click, or the primary activation of a tray that knows
    // no double-click.
    void DoubleClicked(int id);
};

} // namespace vexa::ui
