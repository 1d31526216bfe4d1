#include "autodetectmodemdlg.h"

#include "ui/widgets/fitcolumns.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The scan starts once the window is on the screen, and the window stays this long after the
// last probe so the outcome can be read.
constexpr int ScanDelayMs = 500;
constexpr int CloseDelayMs = 500;
constexpr int ColumnCount = 5;

QTreeWidgetItem *AddRow(QTreeWidget *list, const QStringList &texts)
{
    auto *row = new QTreeWidgetItem(list, texts);
    for (int column = 0; column < ColumnCount; ++column)
        row->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

} // namespace

CAutoDetectModemDlg::CAutoDetectModemDlg(CModemDetection &detection, QString eimFileName,
                                         QWidget *parent)
    : QDialog(parent), m_detection(detection), m_eimFileName(std::move(eimFileName)),
      m_status(new QLabel(QStringLiteral("Detecting GSM terminals..."), this)),
      m_progress(new QProgressBar(this)), m_list(new QTreeWidget(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("autoDetectModemDlg"));
    setWindowTitle(QStringLiteral("Automatic Detection of GSM terminals"));
    m_status->setObjectName(QStringLiteral("statusText"));
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setTextVisible(true);

    m_list->setObjectName(QStringLiteral("terminalList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("COM Port"), QStringLiteral("Valid Modem"),
                             QStringLiteral("SIM card Present"), QStringLiteral("Maker"),
                             QStringLiteral("Model")});
    for (int column = 0; column < ColumnCount; ++column)
        m_list->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    auto *group = new QGroupBox(QStringLiteral("GSM Terminals Information"), this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    // OK is never pressed: the window closes itself with it once every probe has ended.
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setEnabled(false);
    m_ok->setVisible(false);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &CAutoDetectModemDlg::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(group);
    layout->addLayout(buttons);
    FitColumns();
    resize(std::max(560, sizeHint().width()), 280);
}

void CAutoDetectModemDlg::FitColumns()
{
    // The widths are the least; every caption and every maker and model is shown whole.
    vexa::ui::FitColumnsToContents(m_list, {60, 80, 100, 110, 130});
    int columns = 0;
    for (int column = 0; column < ColumnCount; ++column)
        columns += m_list->columnWidth(column);
    m_list->setMinimumWidth(columns + 2 * m_list->frameWidth()
                            + m_list->verticalScrollBar()->sizeHint().width());
}

CAutoDetectModemDlg::~CAutoDetectModemDlg()
{
    // No probe may outlive the window it reports to.
    m_detection.Cancel();
}

void CAutoDetectModemDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(ScanDelayMs, this, &CAutoDetectModemDlg::ScanComPorts);
}

void CAutoDetectModemDlg::ScanComPorts()
{
    if (!isVisible())
        return; // cancelled before the scan
    m_detection.Start(m_eimFileName, this);
}

void CAutoDetectModemDlg::reject()
{
    // The probes stop and are joined here; what they posted meanwhile is dropped with the window.
    m_detection.Cancel();
    DetectedTerminals.clear();
    QDialog::reject();
}

void CAutoDetectModemDlg::OnPortsOpened(const std::vector<int> &ports)
{
    const int count = int(ports.size());
    QMetaObject::invokeMethod(this, [this, count] {
        // With no port to probe the bar shows the detection as done.
        m_progress->setRange(0, std::max(1, count));
        m_progress->setValue(count == 0 ? 1 : 0);
    });
}

void CAutoDetectModemDlg::OnProbeEnded(const ProbeReport &report)
{
    QMetaObject::invokeMethod(this, [this, report] { ShowProbeEnded(report); });
}

void CAutoDetectModemDlg::OnDetectionEnded(int detected)
{
    QMetaObject::invokeMethod(this, [this, detected] { ShowDetectionEnded(detected); });
}

void CAutoDetectModemDlg::ShowProbeEnded(const ProbeReport &report)
{
    m_progress->setValue(std::min(m_progress->maximum(), m_progress->value() + 1));
    if (report.code != CModemDetection::Modem)
        return;
    // A modem without a SIM answers no IMSI: it is listed, but no SIM is present.
    AddRow(m_list, {QString::number(report.comPort), QStringLiteral("YES"),
                    report.info.IMSI.isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES"),
                    report.info.Maker, report.info.ModelName});
    FitColumns();
}

void CAutoDetectModemDlg::OnPortBusy(int comPort, const QString &device)
{
    QMetaObject::invokeMethod(this, [this, comPort, device] {
        AddRow(m_list, {QString::number(comPort), QStringLiteral("BUSY"), QString(),
                        QStringLiteral("%1 is in use by another program").arg(device)});
        FitColumns();
    });
}

void CAutoDetectModemDlg::ShowDetectionEnded(int detected)
{
    if (!m_detection.IsCompleted())
        return;
    m_progress->setValue(m_progress->maximum());
    m_status->setText(detected > 0 ? QStringLiteral("%1 GSM modem detected.").arg(detected)
                                   : QStringLiteral("No modem detected."));
    DetectedTerminals = m_detection.DetectedTerminals();
    // A second port of one modem: the modem is used once, on the port it is listed with.
    for (const auto &[port, kept] : m_detection.SkippedPorts())
        for (QTreeWidgetItem *row : m_list->findItems(QString::number(port), Qt::MatchExactly, 0))
            row->setText(1, QStringLiteral("Same as %1").arg(kept));
    FitColumns();
    Q_EMIT DetectionEnded();
    QTimer::singleShot(CloseDelayMs, this, [this] {
        if (isVisible())
            accept();
    });
}

CModemDetectionWindow::CModemDetectionWindow(DetectionSources sources, ProbeTimings timings)
    : m_sources(std::move(sources)), m_timings(timings)
{
}

bool CModemDetectionWindow::Detect(const QString &eimFileName, std::vector<CGSMTerminalInfo> &found)
{
    CModemDetection detection(m_sources, m_timings);
    CAutoDetectModemDlg window(detection, eimFileName);
    if (window.exec() != QDialog::Accepted)
        return false;
    detection.WaitUntilEnded(); // the last probe thread has counted itself: join it
    found.insert(found.end(), window.DetectedTerminals.begin(), window.DetectedTerminals.end());
    return true;
}
