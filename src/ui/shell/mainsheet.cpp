/*
 * Builds the tabbed work area in the order of PageOrder, which fixes each page's caption and
 * standard icon whatever order the MainSheetPages arrive in. A page is skipped when it has no
 * entry, when its factory returns null, or when it is the agent page outside server mode. A tab
 * that becomes current has its OnSetActive() called when its meta-object declares one.
 */
#include "mainsheet.h"

#include "core/resourcehandler.h"

#include <QApplication>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <array>

namespace {

struct PageInfo
{
    MainPage page;
    const char *caption;
    QStyle::StandardPixmap icon;
};

// A page missing from this array gets no caption and never becomes a tab.
constexpr std::array<PageInfo, 9> PageOrder{{
    {MainPage::AddressBook, "Address Book", QStyle::SP_DirHomeIcon},
    {MainPage::Scheduler, "Scheduler", QStyle::SP_FileDialogDetailedView},
    {MainPage::EventManager, "Event Manager", QStyle::SP_FileDialogInfoView},
    {MainPage::AppointmentBook, "Appointment Book", QStyle::SP_FileDialogContentsView},
    {MainPage::AutoResponse, "Auto Response System", QStyle::SP_BrowserReload},
    {MainPage::TemplateEditor, "Template Editor", QStyle::SP_FileIcon},
    {MainPage::CampaignManager, "Campaign Manager", QStyle::SP_DialogYesButton},
    {MainPage::TransactionManager, "Transaction Manager", QStyle::SP_FileDialogListView},
    {MainPage::AgentManager, "Agent Manager", QStyle::SP_ComputerIcon},
}};

} // namespace

QString CMainSheet::Caption(MainPage page)
{
    for (const PageInfo &info : PageOrder)
        if (info.page == page)
            return QString::fromLatin1(info.caption);
    // An empty string for a page that PageOrder does not list.
    return {};
}

CMainSheet::CMainSheet(int mode, const MainSheetPages &pages, QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("mainSheet"));
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setPixelSize(16);
    tabFont.setWeight(QFont::ExtraBold);
    tabFont.setItalic(true);
    tabBar()->setFont(tabFont);
    setIconSize(QSize(20, 20));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *page = widget(index);
        // Looking the method up first means pages without OnSetActive are skipped instead of
        // making invokeMethod fail.
        if (page && page->metaObject()->indexOfMethod("OnSetActive()") >= 0)
            QMetaObject::invokeMethod(page, "OnSetActive", Qt::DirectConnection);
    });

    for (const PageInfo &info : PageOrder) {
        if (info.page == MainPage::AgentManager && mode != CResourceHandler::Server)
            continue;
        const auto entry
            = std::find_if(pages.begin(), pages.end(),
                           [&info](const MainSheetPage &p) { return p.page == info.page; });
        if (entry == pages.end())
            continue; // that page's subsystem is not part of the program yet
        QWidget *widget = entry->create(*this);
        if (!widget)
            continue; // the engine the page works on is not running
        // Tab indices count only the pages added. For example, the transaction page, seventh from
        // zero in PageOrder, gets index 4 when three earlier pages are skipped.
        const int index
            = addTab(widget, style()->standardIcon(info.icon), QString::fromLatin1(info.caption));
        if (info.page == MainPage::TransactionManager)
            m_transactionPageIndex = index;
    }
    // With no pages added, nothing is selected and the index stays -1.
    if (count() > 0)
        setCurrentIndex(0);
}

// The pages leave the sheet as they are destroyed; none is activated on the way.
CMainSheet::~CMainSheet()
{
    blockSignals(true);
}

void CMainSheet::ShowTransactionPage()
{
    // Does nothing while no transaction page was added.
    if (m_transactionPageIndex >= 0)
        setCurrentIndex(m_transactionPageIndex);
}
