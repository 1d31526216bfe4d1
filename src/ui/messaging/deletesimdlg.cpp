/*
 * Implements the SIM message deletion dialog. The constructor lists one entry per terminal the
 * manager counts. accept turns the chosen radio and terminal into (terminal, answer) pairs and
 * asks each terminal in turn as background work behind a progress window. It then shows Report's
 * text, as information when every terminal deleted and as a warning otherwise.
 */
#include "deletesimdlg.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "modem/gsmterminal.h"
#include "ui/widgets/backgroundwork.h"
#include "ui_deletesimdlg.h"

#include <QButtonGroup>
#include <QMessageBox>

namespace {

const QString AllTerminals = QStringLiteral("All GSM Terminals");

// This is zero when there is no manager, so the combo then holds only the all-terminals entry.
int TerminalCount()
{
    const CEIManager *eim = CResourceHandler::GetInstance()->GetEIManager();
    return eim ? eim->GetCount(ExtInterfaceName::GSMTerminalManager) : 0;
}

} // namespace

CDeleteSIMDlg::CDeleteSIMDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CDeleteSIMDlg>()), m_modes(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    for (CShadeButton *button : {m_ui->okButton, m_ui->cancelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    // The button IDs are the delete modes: 0 all, 1 read, 2 read and sent.
    m_modes->addButton(m_ui->deleteAllRadio, 0);
    m_modes->addButton(m_ui->deleteReadRadio, 1);
    m_modes->addButton(m_ui->deleteReadSentRadio, 2);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDeleteSIMDlg::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDeleteSIMDlg::reject);

    // OnInitDialog: all messages, every modem in use.
    m_ui->deleteAllRadio->setChecked(true);
    // Index 0 is the all-terminals entry, so index k names terminal k, the same numbering accept
    // uses.
    m_ui->terminalCombo->addItem(AllTerminals);
    const int count = TerminalCount();
    for (int k = 1; k <= count; ++k)
        m_ui->terminalCombo->addItem(QStringLiteral("GSM Terminal %1").arg(k));
    m_ui->terminalCombo->setCurrentIndex(0);
}

CDeleteSIMDlg::~CDeleteSIMDlg() = default;

void CDeleteSIMDlg::accept()
{
    m_mode = m_modes->checkedId();
    const int selection = m_ui->terminalCombo->currentIndex();
    const int count = TerminalCount();
    // currentIndex is -1 only when nothing is chosen in the combo.
    if (selection < 0) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select a valid GSM Terminal!"));
        return;
    }
    // Any ID other than 0 or 1 maps to mode 2, including -1 when no radio is checked.
    const quint8 mode = m_mode == 0 ? 0 : (m_mode == 1 ? 1 : 2);
    // Each modem by its position in the list, from 1.
    std::vector<std::pair<int, int>> answers;
    // With three terminals and index 0 the pairs are (1,-1), (2,-1), (3,-1); index 2 gives only
    // (2,-1).
    if (selection == 0) {
        for (int k = 1; k <= count; ++k)
            answers.emplace_back(k, -1);
    } else {
        answers.emplace_back(selection, -1);
    }

    // Each modem waits for its answer (seconds when it gives none), so the UI thread only
    // watches.
    vexa::ui::RunWithProgress(this, windowTitle(), QStringLiteral("Deleting SIM card messages..."),
                              [&answers, mode](vexa::ui::WorkProgress &progress) {
                                  progress.SetTotal(int(answers.size()));
                                  int done = 0;
                                  for (auto &[terminal, answer] : answers) {
                                      // A cancel stops before the next terminal. The terminals
                                      // left keep -1 and are reported as not asked.
                                      if (progress.Cancelled())
                                          break;
                                      if (const CEIManager *eim
                                          = CResourceHandler::GetInstance()->GetEIManager())
                                          answer = eim->DeleteSIMMessages(terminal - 1, mode);
                                      progress.SetDone(++done);
                                  }
                              });

    const QString report = Report(answers);
    // This check chooses the kind of box. It is information only when at least one terminal was
    // asked and every one answered Deleted.
    const bool allDeleted
        = !answers.empty() && std::all_of(answers.begin(), answers.end(), [](const auto &a) {
              return a.second == CGSMTerminal::Deleted;
          });
    if (allDeleted)
        QMessageBox::information(this, QStringLiteral("Delete Successful"), report);
    else
        QMessageBox::warning(this, windowTitle(), report);
    // The dialog closes whatever the outcome, so the report is the only sign of a failure.
    QDialog::accept();
}

QString CDeleteSIMDlg::Report(const std::vector<std::pair<int, int>> &answers)
{
    // all_of is true for an empty range, so the no-terminal case must be caught before it.
    if (answers.empty())
        return QStringLiteral("No GSM terminal is in use: no message was deleted.");
    if (std::all_of(answers.begin(), answers.end(),
                    [](const auto &a) { return a.second == CGSMTerminal::Deleted; }))
        return QStringLiteral("Message deleted from SIM card successfully!");
    QStringList lines;
    for (const auto &[terminal, answer] : answers) {
        QString outcome;
        switch (answer) {
        case CGSMTerminal::Deleted:
            outcome = QStringLiteral("messages deleted");
            break;
        case CGSMTerminal::DeleteRefused:
            outcome = QStringLiteral("the modem refused to delete the messages");
            break;
        case -1:
            outcome = QStringLiteral("not asked");
            break;
        // Any other code from the modem is reported as no answer.
        default:
            outcome = QStringLiteral("no answer from the modem");
            break;
        }
        lines << QStringLiteral("GSM Terminal %1: %2").arg(terminal).arg(outcome);
    }
    return lines.join(QLatin1Char('\n'));
}
