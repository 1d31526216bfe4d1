#pragma once

#include "ui/widgets/scrolldialog.h"

#include <QTimer>

class QStandardItemModel;
class QTableView;

// "Incoming SMS Real-time View": a full-screen grid of today's incoming messages that arrived
// whole (successful rows of the transaction log), newest first, rebuilt a second after opening and
// then every five seconds. Each row is as tall as its message needs: 30 pixels and 30 more for
// every full 100 characters.
class CInBoxViewDlg : public CScrollDialog
{
    Q_OBJECT
public:
    static constexpr int FirstRebuildMs = 1000;
    static constexpr int RebuildPeriodMs = 5000;

    explicit CInBoxViewDlg(QWidget *parent = nullptr);

    bool OnInitDialog() override;
    // Reads today's incoming rows and shows them.
    void Rebuild();

    // The height of a data row for a message of that many characters.
    static int RowHeight(int messageLength);

    QTableView *Grid() const { return m_grid; }
    const QTimer &RebuildTimer() const { return m_timer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FitColumns();
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QTimer m_timer;
    bool m_initialised = false;
};
