#pragma once

#include "agents/transactionquery.h"
#include "agents/transactionqueryresult.h"
#include "transactionlines.h"

#include <QDateTime>
#include <QWidget>
#include <memory>
#include <thread>
#include <vector>

class CMainSheet;
class CSortListCtrl;
class CTransactionListModel;
class QModelIndex;

namespace Ui {
class CTransactionPage;
}

namespace vexa::ui {
class NowPickers;
}

// "Transaction Manager": searches the transaction log and lists the sent messages (OutBox) and
// the received ones (InBox) with their counts. Every activation shows today's messages. A search
// runs on a worker thread and fills the lists when done, so the page stays usable while a long
// log is read; a search asked for meanwhile runs once the current one ends.
//
// From a row: the record dialog (double click), and the commands to reply, forward, resend, show
// the contact in the address book and delete rows (right click, or the Delete key).
class CTransactionPage : public QWidget
{
    Q_OBJECT
public:
    explicit CTransactionPage(QWidget *parent = nullptr);
    ~CTransactionPage() override; // waits for a search still running

    // Run by the main sheet each time the page is brought to the front.
    Q_INVOKABLE void OnSetActive();

    void OnSearch();
    void OnGenerateReport();
    void OnInboxDblClk(const QModelIndex &index);
    void OnOutboxDblClk(const QModelIndex &index);
    // Deletes the rows selected in that list, after the password (when asked for) and a
    // confirmation, then searches again.
    void DeleteSelected(vexa::ui::messaging::Direction direction);
    void ResendToRecipients();

    // The party pickers of each direction.
    void OnToRecipients();
    void OnOutboxAdvanced();
    void OnOutboxMobile();
    void OnFromSender();
    void OnInboxAdvanced();
    void OnInboxMobile();

    bool IsSearching() const { return m_searching; }
    CSortListCtrl *OutboxList() const;
    CSortListCtrl *InboxList() const;

    CMainSheet *m_pSheet = nullptr;

    // The query of the next search: kept from one search to the next.
    CTransactionQuery m_query;
    // What the lists show: the query of the last search that ended, and its rows.
    CTransactionQuery m_shownQuery;
    std::vector<CTransactionQueryResult> m_incomingResults;
    std::vector<CTransactionQueryResult> m_outgoingResults;
    std::vector<CRecipient> m_outboxRecipients;
    std::vector<CRecipient> m_inboxSenders;
    quint8 m_outboxUseMobile = 0;
    quint8 m_inboxUseMobile = 0;

Q_SIGNALS:
    // The lists show the rows of the search that just ended.
    void SearchFinished();

private:
    // The row a right click chose: the commands on "the target" act on it.
    struct ContextTarget
    {
        QString PhoneNum;
        QString Message;
        QDateTime DateTime;
    };

    void OnInitDialog();
    void SetupList(CSortListCtrl *list, CTransactionListModel *model);
    void OnQueryChoice();
    void EnableGroup(vexa::ui::messaging::Direction direction);
    int Radio() const;
    void StartSearch(const CTransactionQuery &query);
    void OnSearchDone(const CTransactionQuery &query, vexa::ui::messaging::SearchResult result);
    void OnListMenu(vexa::ui::messaging::Direction direction, const QPoint &pos);
    void OnMenuCommand(int command);
    void OpenRecord(vexa::ui::messaging::Direction direction, const QModelIndex &index);
    void ShowContactOfTarget();
    void PickRecipients(vexa::ui::messaging::Direction direction, bool advanced);
    void TypeNumber(vexa::ui::messaging::Direction direction);
    std::vector<long> SelectedIDs(vexa::ui::messaging::Direction direction) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<Ui::CTransactionPage> m_ui;
    std::unique_ptr<vexa::ui::NowPickers> m_pickers; // the From and To pickers of both groups
    CTransactionListModel *m_outboxModel;
    CTransactionListModel *m_inboxModel;
    ContextTarget m_target;
    bool m_initialised = false;

    std::thread m_worker;
    bool m_searching = false;
    bool m_searchAgain = false;
    bool m_shown = false; // a search has filled the lists
    CTransactionQuery m_nextQuery;
};
