#pragma once

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Real-time traffic monitor": one grid column per modem with the numbers still waiting to leave
// it (the first 999 of them), and for the modem chosen in the list its SIM's IMSI, its port, its
// pause state and its full queue length, with buttons that pause and resume it. Everything is
// read afresh every four seconds and whenever another modem is chosen.
class CTrafficMonitorDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RefreshPeriodMs = 4000;
    static constexpr int ShownRows = 999; // below the header row

    explicit CTrafficMonitorDlg(QWidget *parent = nullptr);

    // Reads the modems' settings and queues and shows them, the panel for modem `chosen`.
    void Refresh(int chosen);
    // One timer tick: a refresh for the modem chosen in the list (the first when none is).
    void OnTimer();
    void OnPause();
    void OnResume();

    QComboBox *ModemList() const { return m_modems; }
    QTableView *Grid() const { return m_grid; }
    const QTimer &RefreshTimer() const { return m_timer; }

private:
    QComboBox *m_modems;
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QLabel *m_imsi;
    QLabel *m_port;
    QLabel *m_status;
    QLabel *m_queueLength;
    QPushButton *m_pause;
    QPushButton *m_resume;
    QTimer m_timer;
    int m_modemCount = 0;
};
