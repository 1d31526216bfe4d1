// The detection window is what a user watches at every start: it must list each modem as its
// probe ends with its maker and model (a modem without a SIM as such, a port another program
// holds by its name, a second port of one modem as that modem), show the share of probes done, say how many
// modems it found and close by itself. Escape must stop every probe at once, and the terminal
// manager must then report an incomplete detection (209), never go on with half a result.
#include "modem/gsmterminalmanager.h"
#include "modemsim/modemsimulator.h"
#include "platform/serialcomm.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/messaging/autodetectmodemdlg.h"
#include "ui/shell/splashwnd.h"
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DetectionWindowTest : public ::testing::Test
{
protected:
    DetectionWindowTest()
    {
        const auto add = [this](const QByteArray &maker, bool sim, bool sms = true,
                                const QByteArray &imei = {}) {
            vexa::modemsim::ModemOptions options;
            options.manufacturer = maker;
            options.model = maker + " 4G";
            options.simInserted = sim;
            options.smsCommands = sms;
            if (!imei.isEmpty())
                options.imei = imei;
            options.cmee = 1;
            m_modems.push_back(std::make_unique<vexa::modemsim::ModemSimulator>(options));
            QString error;
            EXPECT_TRUE(m_modems.back()->Start(&error)) << error.toStdString();
        };
        add("WAVECOM MODEM", true);
        add("Quectel", true, true, "356789012345678");
        add("WAVECOM MODEM", false);
        add("Plain serial device", true, false); // answers AT, but no SMS command
        add("huawei", true);                     // held by another program in the first test
        add("Quectel", true, true, "356789012345678"); // a second port of COM2's modem
        QByteArray ports;
        for (size_t i = 0; i < m_modems.size(); ++i)
            ports += "COM" + QByteArray::number(int(i) + 1) + "="
                     + m_modems[i]->DevicePath().toUtf8() + "\n";
        m_folder.WriteFile("EIM.ini", "[SerialPorts]\n" + ports);
        m_timings.period = 10ms;
        m_timings.afterOpen = 20ms;
        m_timings.afterEchoOff = 30ms;
        // Every simulator answers every query, so the reply waits end with the answer; ten
        // periods (100 ms) for the IMSI were too short on a busy machine, and a modem whose
        // answer came late was listed without its SIM.
        m_timings.manufacturerWait = 1000;
        m_timings.serialNumberWait = 1000;
        m_timings.imsiWait = 1000;
        m_timings.messageFormatWait = 1000;
        m_timings.modelNameWait = 1000;
        m_timings.smsModeWait = 1000;
    }

    // Only the simulators: the machine's own ports are never probed.
    static DetectionSources Simulators()
    {
        return {[] { return QStringList(); }, QString()};
    }

    static QStringList Rows(QTreeWidget &list)
    {
        QStringList rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = list.topLevelItem(i);
            rows << QStringList{row->text(0), row->text(1), row->text(2), row->text(3),
                                row->text(4)}
                        .join(' ');
        }
        return rows;
    }

    vexa::test::TempDataFolder m_folder;
    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> m_modems;
    ProbeTimings m_timings;
    vexa::test::ModalDriver m_driver;
};

TEST_F(DetectionWindowTest, ListsEachModemAsItsProbeEndsAndClosesByItself)
{
    CModemDetection detection(Simulators(), m_timings);
    CAutoDetectModemDlg dialog(detection, "EIM.ini");
    auto *status = dialog.findChild<QLabel *>("statusText");
    auto *progress = dialog.findChild<QProgressBar *>("progress");
    auto *list = dialog.findChild<QTreeWidget *>("terminalList");
    ASSERT_TRUE(status && progress && list);
    EXPECT_EQ(dialog.windowTitle(), "Automatic Detection of GSM terminals");
    const QTreeWidgetItem *header = list->headerItem();
    EXPECT_EQ(header->text(0), "COM Port");
    EXPECT_EQ(header->text(1), "Valid Modem");
    EXPECT_EQ(header->text(2), "SIM card Present");
    EXPECT_EQ(header->text(3), "Maker");
    EXPECT_EQ(header->text(4), "Model");
    EXPECT_FALSE(dialog.findChild<QPushButton *>("okButton")->isVisibleTo(&dialog));
    vexa::platform::CSerialComm holder; // another program's hold on COM5
    ASSERT_TRUE(holder.OpenDevice(m_modems[4]->DevicePath(), 115200, 8, 0, 0));

    QString statusAtStart, progressAtStart;
    m_driver.OnNextDialog<CAutoDetectModemDlg>([&](CAutoDetectModemDlg &) {
        statusAtStart = status->text();
        progressAtStart = progress->text();
    });
    QString statusAtEnd, progressAtEnd;
    QStringList rowsAtEnd;
    // Every column is at least as wide as the form gives it and shows its caption and every
    // text under it whole, and the window shows every column.
    const auto cut = [list] {
        const int widths[] = {60, 80, 100, 110, 130};
        QStringList found;
        const QFontMetrics metrics(list->font());
        const QFontMetrics headerMetrics(list->header()->font());
        for (int column = 0; column < 5; ++column) {
            int needed = headerMetrics.horizontalAdvance(list->headerItem()->text(column));
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                needed = std::max(needed, metrics.horizontalAdvance(
                                              list->topLevelItem(row)->text(column)));
            if (list->columnWidth(column) < std::max(widths[column], needed))
                found << list->headerItem()->text(column);
        }
        if (list->isVisible() && list->header()->length() > list->viewport()->width())
            found << "the window";
        return found;
    };
    EXPECT_EQ(cut(), QStringList());
    QObject::connect(&dialog, &CAutoDetectModemDlg::DetectionEnded, [&] {
        statusAtEnd = status->text();
        progressAtEnd = progress->text();
        rowsAtEnd = Rows(*list);
        EXPECT_EQ(cut(), QStringList()) << "once the makers and models are listed";
        vexa::test::SavePicture(dialog, "autodetectmodemdlg.png");
    });
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 1000ms) << "the scan waits half a second "
                                                                    "and the window another";

    EXPECT_EQ(statusAtStart, "Detecting GSM terminals...");
    EXPECT_EQ(progressAtStart, "0%");
    EXPECT_EQ(statusAtEnd, "3 GSM modem detected.");
    EXPECT_EQ(progressAtEnd, "100%");
    // One row per modem in the order the probes ended, with its maker and model; without a SIM,
    // no SIM is present. The busy port says so; the modem's second port is marked as the same.
    std::sort(rowsAtEnd.begin(), rowsAtEnd.end());
    EXPECT_EQ(rowsAtEnd, (QStringList{"1 YES YES WAVECOM MODEM WAVECOM MODEM 4G",
                                      "2 YES YES Quectel Quectel 4G",
                                      "3 YES NO WAVECOM MODEM WAVECOM MODEM 4G",
                                      "5 BUSY  " + m_modems[4]->DevicePath()
                                          + " is in use by another program ",
                                      "6 Same as 2 YES Quectel Quectel 4G"}));
    ASSERT_EQ(dialog.DetectedTerminals.size(), 3u);
    QStringList ports;
    for (const CGSMTerminalInfo &info : dialog.DetectedTerminals)
        ports << QString::number(info.ComPort);
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == "YES")
            shown << list->topLevelItem(i)->text(0);
    EXPECT_EQ(ports, shown) << "the result is in the list's order";
}

TEST_F(DetectionWindowTest, EscapeStopsEveryProbeAndTheManagerReportsAnIncompleteDetection)
{
    for (auto &modem : m_modems)
        modem->SetSilent(true);
    m_timings.manufacturerWait = 1000; // ten seconds each, unless stopped
    m_driver.OnNextDialog<CAutoDetectModemDlg>([this](CAutoDetectModemDlg &dialog) {
        // Escape once every port has been asked for its maker.
        auto *watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, &dialog, [this, &dialog, watch] {
            for (const auto &modem : m_modems) {
                bool asked = false;
                for (const auto &entry : modem->Transcript())
                    asked = asked || (!entry.fromModem && entry.bytes.contains("AT+CGMI"));
                if (!asked)
                    return;
            }
            watch->stop();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        watch->start(10);
    });
    CGSMTerminalManager manager(GSMTerminalServices::Standard(),
                                std::make_shared<CModemDetectionWindow>(Simulators(), m_timings));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.Init("EIM.ini"), 209);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(manager.GetCount(), 0);
    manager.CleanUp();
    // Every probe has let go of its port.
    for (const auto &modem : m_modems) {
        vexa::platform::CSerialComm port;
        EXPECT_TRUE(port.OpenDevice(modem->DevicePath(), 115200, 8, 0, 0));
    }
}

} // namespace

namespace {

TEST_F(DetectionWindowTest, StartUpSplashIsGoneWhenTheWindowShows)
{
    vexa::ui::SplashScreen splash;
    splash.Show();
    // The splash comes back when the window closes; later tests start without it.
    const auto hideSplash = qScopeGuard([&] { splash.Hide(); });
    ASSERT_TRUE(CSplashWnd::Current());
    bool splashShown = true;
    m_driver.OnNextDialog<CAutoDetectModemDlg>(
        [&](CAutoDetectModemDlg &) { splashShown = CSplashWnd::Current() != nullptr; });
    std::vector<CGSMTerminalInfo> found;
    EXPECT_TRUE(CModemDetectionWindow(Simulators(), m_timings).Detect("EIM.ini", found));
    EXPECT_FALSE(splashShown);
    // Every modem of the fixture but the device without SMS and Quectel's second port; nothing
    // holds the huawei port here.
    EXPECT_EQ(found.size(), 4u);
}

} // namespace
