// The traffic monitor is how the user sees what is stuck at a modem and stops or restarts it: the
// queue length must count every waiting number even where the grid shows only the first 999, and
// the pause state must follow what the modem was told.
#include "eim/jobs.h"
#include "simulatedmodems.h"
#include "support/waituntil.h"
#include "ui/messaging/trafficmonitordlg.h"
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class TrafficMonitorTest : public vexa::test::ModemsTest<2>
{
protected:
    static QString Text(const CTrafficMonitorDlg &dialog, const char *name)
    {
        return dialog.findChild<QLabel *>(name)->text();
    }
    static QStringList Column(const CTrafficMonitorDlg &dialog, int column)
    {
        QStringList cells;
        const QAbstractItemModel *model = dialog.Grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, column).data().toString();
        return cells;
    }
};

} // namespace

TEST_F(TrafficMonitorTest, ColumnsPerModemQueueLengthOfAllAndPauseShownAtTheNextTick)
{
    CTrafficMonitorDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Real-time traffic monitor");
    EXPECT_EQ(dialog.RefreshTimer().interval(), 4000);
    EXPECT_TRUE(dialog.RefreshTimer().isActive());
    const QComboBox *modems = dialog.ModemList();
    ASSERT_EQ(modems->count(), 2);
    EXPECT_EQ(modems->itemText(0), "0");
    EXPECT_EQ(modems->itemText(1), "1");
    EXPECT_EQ(modems->currentIndex(), 0);
    const QAbstractItemModel *grid = dialog.Grid()->model();
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 999) << "below the header row";
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), "Modem Index 0");
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "Modem Index 1");
    EXPECT_EQ(dialog.Grid()->columnWidth(1), 150);
    EXPECT_EQ(grid->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(138, 146, 196));
    EXPECT_EQ(Text(dialog, "imsiText"), "IMSI: " + vexa::test::SimulatedModems::Imsi(1));
    EXPECT_EQ(Text(dialog, "portText"), "Port: 1");
    EXPECT_EQ(Text(dialog, "statusText"), "Status: Resume");
    EXPECT_EQ(Text(dialog, "queueLengthText"), "Queue length: 0");

    // "Pause" stops the modem at once; the panel says so at the next tick.
    vexa::test::ClickOn(dialog, "pauseButton");
    EXPECT_EQ(m_eim->GetTerminalStatus(0), 0);
    EXPECT_EQ(Text(dialog, "statusText"), "Status: Resume");
    dialog.OnTimer();
    EXPECT_EQ(Text(dialog, "statusText"), "Status: Pause");

    // Both modems go silent and 3,000 numbers are shared over them: 1,500 wait at each.
    m_modems[0].SetSilent(true);
    m_modems[1].SetSilent(true);
    m_eim->PauseTerminal(1);
    SMS_JOB job;
    job.Message = "Stock take tonight";
    for (int i = 0; i < 3000; ++i)
        job.Numbers << QStringLiteral("+6591%1").arg(i, 6, 10, QLatin1Char('0'));
    JOB_HEADER header;
    header.InterfaceName = "GSMTerminalManager";
    header.JobType = SMSJobType;
    ASSERT_EQ(m_eim->SubmitJob(header, job), 0);
    std::vector<QString> waiting[2];
    for (int modem = 0; modem < 2; ++modem) {
        m_eim->GetTerminalTraffic(waiting[modem], modem);
        ASSERT_EQ(waiting[modem].size(), 1500u) << modem;
    }
    dialog.OnTimer();
    EXPECT_EQ(Text(dialog, "queueLengthText"), "Queue length: 1500");
    for (int modem = 0; modem < 2; ++modem) {
        const QStringList shown = Column(dialog, modem);
        ASSERT_EQ(shown.size(), 999);
        EXPECT_EQ(shown, QStringList(waiting[modem].begin(), waiting[modem].begin() + 999))
            << "the first 999 in queue order, modem " << modem;
    }
    vexa::test::SavePicture(dialog, "real-time-traffic-monitor.png");

    // "Resume" restarts it; the silent modem keeps its queue, the panel changes at the next tick.
    vexa::test::ClickOn(dialog, "resumeButton");
    EXPECT_EQ(m_eim->GetTerminalStatus(0), 1);
    EXPECT_EQ(Text(dialog, "statusText"), "Status: Pause");
    dialog.OnTimer();
    EXPECT_EQ(Text(dialog, "statusText"), "Status: Resume");

    // Choosing the other modem shows its panel at once.
    dialog.ModemList()->setCurrentIndex(1);
    EXPECT_EQ(Text(dialog, "imsiText"), "IMSI: " + vexa::test::SimulatedModems::Imsi(2));
    EXPECT_EQ(Text(dialog, "portText"), "Port: 2");
    EXPECT_EQ(Text(dialog, "statusText"), "Status: Pause");
    EXPECT_EQ(Text(dialog, "queueLengthText"), "Queue length: 1500");

    // Modems that answer again let the interfaces stop without waiting out the silence.
    m_eim->PauseTerminal(0);
    m_modems[0].SetSilent(false);
    m_modems[1].SetSilent(false);
}

TEST(TrafficMonitorWithoutModems, HasNoColumnsAndTheEmptyPanel)
{
    // Agent mode: no terminal manager, so no modem to list.
    CTrafficMonitorDlg dialog;
    EXPECT_EQ(dialog.ModemList()->count(), 0);
    EXPECT_EQ(dialog.Grid()->model()->columnCount(), 0);
    EXPECT_EQ(dialog.findChild<QLabel *>("imsiText")->text(), "IMSI: ");
    EXPECT_EQ(dialog.findChild<QLabel *>("portText")->text(), "Port: 0");
    EXPECT_EQ(dialog.findChild<QLabel *>("statusText")->text(), "Status: Resume");
    vexa::test::ClickOn(dialog, "pauseButton"); // nothing chosen: nothing happens
}
