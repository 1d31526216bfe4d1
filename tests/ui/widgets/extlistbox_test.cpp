// The scheduler page lists its schedules in this box. Its menu filters completed and active
// schedules and orders them by name or by the next send time; a command that did not refresh
// the list, or left the page's entry fields showing a schedule no longer listed, misleads.
#include "ui/support/enginesfixture.h"
#include "ui/support/picture.h"
#include "ui/widgets/extlistbox.h"

#include "scheduling/scheduler.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class ExtListBoxTest : public vexa::test::EnginesTest
{
protected:
    ExtListBoxTest()
    {
        const QDateTime march1(QDate(2099, 3, 1), QTime(10, 0));
        Add("beta", march1.addDays(4));
        Add("Alpha", {}); // nothing to send: completed
        Add("alpha", march1);
        Add("gamma", march1.addDays(-30));
        Scheduler().RunMaintenancePass();
        m_list.resize(240, 160);
        m_list.show();
    }
    void Add(const QString &name, const QDateTime &when)
    {
        CScheduledEvent schedule;
        schedule.EventName = name;
        schedule.Message = name;
        schedule.HasSpecificDate = when.isValid() ? 1 : 0;
        schedule.SpecificDateTime = when;
        ASSERT_EQ(Scheduler().AddEvent(schedule), 0);
        m_ids[name] = schedule.EventID;
    }
    QStringList Shown() const
    {
        QStringList names;
        for (int row = 0; row < m_list.count(); ++row) {
            names << m_list.item(row)->text();
            EXPECT_EQ(m_list.EventIDAt(row), m_ids.value(names.last()));
        }
        return names;
    }
    // Runs the menu command with that text, as the user would choose it.
    void Choose(const QString &text)
    {
        const std::unique_ptr<QMenu> menu = m_list.CreateContextMenu();
        for (QAction *action : menu->findChildren<QAction *>())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        FAIL() << "no menu item " << text.toStdString();
    }
    // Each command's tick, in menu order.
    std::vector<bool> Ticks()
    {
        const std::unique_ptr<QMenu> menu = m_list.CreateContextMenu();
        std::vector<bool> ticks;
        for (const char *text : {"Active Event", "Completed Event", "Sort by Alphabetical Order",
                                 "Sort by Schedule Date"})
            for (QAction *action : menu->findChildren<QAction *>())
                if (action->text() == text)
                    ticks.push_back(action->isChecked());
        return ticks;
    }

    CExtListBox m_list;
    QHash<QString, int> m_ids;
};

} // namespace

TEST_F(ExtListBoxTest, ANewListShowsEverySchedulesByName)
{
    m_list.Refresh();
    EXPECT_EQ(Shown(), QStringList({"Alpha", "alpha", "beta", "gamma"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, true, true, false}));
    const std::unique_ptr<QMenu> menu = m_list.CreateContextMenu();
    QStringList top;
    for (const QAction *action : menu->actions())
        top << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(top,
              QStringList({"Show", "-", "Sort by Alphabetical Order", "Sort by Schedule Date"}));
}

TEST_F(ExtListBoxTest, EveryCommandRefreshesAndThenAsksThePageToClearItsEntries)
{
    m_list.Refresh();
    QSignalSpy cleared(&m_list, &CExtListBox::ClearEntries);
    int refreshesSeen = 0;
    QObject::connect(&m_list, &CExtListBox::ClearEntries, [&] { refreshesSeen = m_list.count(); });

    Choose("Active Event"); // unticked: completed only
    EXPECT_EQ(Shown(), QStringList({"Alpha"}));
    EXPECT_EQ(refreshesSeen, 1); // the list was refreshed before the signal
    EXPECT_EQ(Ticks(), std::vector<bool>({false, true, true, false}));

    Choose("Active Event");
    Choose("Completed Event"); // active only
    EXPECT_EQ(Shown(), QStringList({"alpha", "beta", "gamma"}));

    Choose("Sort by Schedule Date");
    EXPECT_EQ(Shown(), QStringList({"gamma", "alpha", "beta"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, false, false, true}));

    Choose("Completed Event"); // a schedule without a time comes last
    EXPECT_EQ(Shown(), QStringList({"gamma", "alpha", "beta", "Alpha"}));

    Choose("Sort by Alphabetical Order");
    Choose("Sort by Alphabetical Order"); // already ticked: the order stays
    EXPECT_EQ(Shown(), QStringList({"Alpha", "alpha", "beta", "gamma"}));
    EXPECT_EQ(cleared.count(), 7);

    const std::unique_ptr<QMenu> menu = m_list.CreateContextMenu();
    QMenu *show = menu->actions().first()->menu();
    menu->adjustSize();
    show->adjustSize();
    vexa::test::SavePicture(vexa::test::SideBySide({m_list.grab().toImage(), menu->grab().toImage(),
                                                    show->grab().toImage()}),
                            "event-list.png");
}
