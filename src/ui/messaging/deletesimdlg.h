#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace Ui {
class CDeleteSIMDlg;
}
class QButtonGroup;

// "Delete SIM card messages": deletes the stored messages of one modem's SIM, or of every modem's,
// all of them, the read ones, or the read and sent ones. The modems are asked one after the other
// on a worker thread behind a progress window, and the report tells what each one answered.
class CDeleteSIMDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CDeleteSIMDlg(QWidget *parent = nullptr);
    ~CDeleteSIMDlg() override;

    // What each modem answered, by its position in the list from 1 (a CGSMTerminal::DeleteResult,
    // -1 when it was not asked); the report's text for them: the success text when every modem
    // deleted, else a line per modem. Without a modem there is nothing to report as deleted.
    static QString Report(const std::vector<std::pair<int, int>> &answers);

protected:
    void accept() override; // OnOK

private:
    std::unique_ptr<Ui::CDeleteSIMDlg> m_ui;
    QButtonGroup *m_modes;
    int m_mode = -1; // the radio chosen: 0 all, 1 read, 2 read and sent
};
