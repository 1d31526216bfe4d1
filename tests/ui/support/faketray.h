/*
 * A tray that records instead of drawing: the ids shown go in a set, the last tip per id in a
 * hash, and each balloon in arrival order. Availability is fixed when it is built. DoubleClick
 * emits the interface's DoubleClicked signal, so a test can reach the code connected to it.
 */
#pragma once

#include "ui/shell/tray.h"

#include <QSet>

namespace vexa::test {

// A tray a test can switch off and double-click.
class FakeTray : public ui::ITray
{
    Q_OBJECT
public:
    explicit FakeTray(bool available = true) : m_available(available) {}
    bool IsAvailable() const override { return m_available; }
    void Add(int id, const QIcon &, const QString &tip) override
    {
        // Adding an id again keeps one entry and replaces its tip.
        m_shown.insert(id);
        m_tips[id] = tip;
    }
    // The tip stays after removal, so Tip still returns it.
    void Remove(int id) override { m_shown.remove(id); }
    bool IsShown(int id) const override { return m_shown.contains(id); }
    void ShowBalloon(int id, const QString &title, const QString &text, int timeoutMs) override
    {
        m_balloons.append({id, title, text, timeoutMs});
    }
    // Empty for an id never added.
    QString Tip(int id) const { return m_tips.value(id); }
    struct Balloon
    {
        int id;
        QString title;
        QString text;
        int timeoutMs;
    };
    QList<Balloon> Balloons() const { return m_balloons; }
    void DoubleClick(int id) { Q_EMIT DoubleClicked(id); }

private:
    bool m_available;
    QSet<int> m_shown;
    QHash<int, QString> m_tips;
    QList<Balloon> m_balloons;
};

} // namespace vexa::test
