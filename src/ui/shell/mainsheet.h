#pragma once

#include <QTabWidget>
#include <functional>
#include <vector>

class CMainSheet;

// The work pages, in the order the sheet shows them. The agent page is shown in server mode only.
enum class MainPage
{
    AddressBook,
    Scheduler,
    EventManager,
    AppointmentBook,
    AutoResponse,
    TemplateEditor,
    CampaignManager,
    TransactionManager,
    AgentManager,
};

struct MainSheetPage
{
    MainPage page;
    // Null when the engine the page works on is not running: the sheet then goes without it.
    std::function<QWidget *(CMainSheet &sheet)> create;
};
using MainSheetPages = std::vector<MainSheetPage>;

// Every page built so far, in any order. A new page joins the sheet by adding its entry here.
MainSheetPages StandardMainSheetPages();

// The tabbed work area of the main window. A page brought to the front (the first one as the
// sheet is built) is activated: its invokable OnSetActive(), where it has one, runs.
class CMainSheet : public QTabWidget
{
    Q_OBJECT
public:
    CMainSheet(int mode, const MainSheetPages &pages, QWidget *parent = nullptr);
    ~CMainSheet() override;

    static QString Caption(MainPage page);
    // The tab of the transaction page, -1 while there is none.
    int TransactionPageIndex() const { return m_transactionPageIndex; }
    void ShowTransactionPage();

private:
    int m_transactionPageIndex = -1;
};
