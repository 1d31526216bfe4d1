#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// "Delete Group": a label and a progress bar, with no behaviour of their own.
class CDelProgressDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CDelProgressDlg(QWidget *parent = nullptr);

    QLabel *m_label;
    QProgressBar *m_progress;
};
