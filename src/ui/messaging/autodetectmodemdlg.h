#pragma once

#include "eim/gsmterminalinfo.h"
#include "modem/modemdetection.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// "Automatic Detection of GSM terminals": shows a modem detection while it runs. Half a second
// after it opens the ports are probed, all at once; each port that holds a modem gets a row with
// its maker and model (a port another program holds gets one saying so, and a second port of a
// modem found already is marked as the same modem once all have answered), the
// bar shows how many probes have ended, and half a second after the last one the window closes
// by itself with OK. Escape, the close box or Cancel stop every probe (joined before the window
// goes) and end it without OK: the detection did not complete.
class CAutoDetectModemDlg : public QDialog, private IDetectionProgress
{
    Q_OBJECT
public:
    CAutoDetectModemDlg(CModemDetection &detection, QString eimFileName, QWidget *parent = nullptr);
    ~CAutoDetectModemDlg() override;

    // The modems found, in the order their probes ended; filled when the window closes with OK.
    std::vector<CGSMTerminalInfo> DetectedTerminals;

    void reject() override;

Q_SIGNALS:
    // Every probe has ended; the window closes half a second later.
    void DetectionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ScanComPorts();
    void FitColumns();
    // IDetectionProgress, called on the probes' threads: each hands its news to this window's
    // thread without waiting for it.
    void OnPortsOpened(const std::vector<int> &ports) override;
    void OnPortBusy(int comPort, const QString &device) override;
    void OnProbeEnded(const ProbeReport &report) override;
    void OnDetectionEnded(int detected) override;
    void ShowProbeEnded(const ProbeReport &report);
    void ShowDetectionEnded(int detected);

    CModemDetection &m_detection;
    QString m_eimFileName;
    bool m_started = false;
    QLabel *m_status;
    QProgressBar *m_progress;
    QTreeWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The detection the program runs where there is a display: the engine behind its window.
class CModemDetectionWindow : public IModemDetector
{
public:
    explicit CModemDetectionWindow(DetectionSources sources = {}, ProbeTimings timings = {});
    bool Detect(const QString &eimFileName, std::vector<CGSMTerminalInfo> &found) override;

private:
    DetectionSources m_sources;
    ProbeTimings m_timings;
};
