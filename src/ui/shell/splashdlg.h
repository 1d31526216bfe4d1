#pragma once

#include <QDialog>

class QTimer;

// The splash as a dialog: picture 312 without a caption. Run modally, it waits for its first
// timer tick (100 ms), then shows the picture two seconds more and closes with OK.
class CSplashDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int TimerPeriodMs = 100;
    static constexpr int HoldMs = 2000;

    explicit CSplashDlg(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnTimer();

    QTimer *m_timer;
};
