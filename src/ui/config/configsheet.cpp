/*
 * Builds the configuration dialog from the page list for a mode and handles moves between pages
 * and the write-back. Each page becomes a child item under a node named by the caption's part
 * before "::". The item stores the page's index in m_pages, and the stack holds the same pages
 * after a leading placeholder label that is shown for nodes. Changing the selection validates the
 * page being left, loads the new page on its first visit and lets it refuse to be shown. Apply and
 * OK validate every loaded page before any page writes, then write them all and name any file that
 * failed.
 */
#include "configsheet.h"

#include "cfgacpage.h"
#include "cfgbasicaddrbkpage.h"
#include "cfgbasicapptbkpage.h"
#include "cfgbasicarspage.h"
#include "cfgbasicgeneralpage.h"
#include "cfgbasicignoredncpage.h"
#include "cfgbasicschedulerpage.h"
#include "cfgdevicegsmpage.h"
#include "cfgdevicehttpsmspage.h"
#include "cfgentagentpage.h"
#include "cfgentserverpage.h"
#include "core/configwritefailures.h"
#include "core/resourcehandler.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using vexa::ui::config::PageKind;

namespace {

constexpr int PageRole = Qt::UserRole; // a page item's index in the page list; none on nodes
constexpr int TreeWidth = 190;         // the page tree's width when the sheet opens

// Makes one page per kind, and the stack takes ownership once the constructor adds the page.
CCfgPage *MakePage(PageKind kind)
{
    switch (kind) {
    case PageKind::General:
        return new CCfgBasicGeneralPage;
    case PageKind::AddressBook:
        return new CCfgBasicAddrBkPage;
    case PageKind::Scheduler:
        return new CCfgBasicSchedulerPage;
    case PageKind::AutoResponse:
        return new CCfgBasicARSPage;
    case PageKind::ApptBook:
        return new CCfgBasicApptBkPage;
    case PageKind::SMSSubscription:
        return new CCfgBasicIgnoreDNCPage;
    case PageKind::AccessControl:
        return new CCfgACPage;
    case PageKind::GSMTerminal:
        return new CCfgDeviceGSMPage;
    case PageKind::AgentSettings:
        return new CCfgEntAgentPage;
    case PageKind::ServerSettings:
        return new CCfgEntServerPage;
    case PageKind::HTTPSMS:
        return new CCfgDeviceHTTPSMSPage;
    }
    return nullptr;
}

} // namespace

// Passes the resource handler's mode, and its HTTP switch read as non-zero, to the main
// constructor.
CConfigSheet::CConfigSheet(QWidget *parent)
    : CConfigSheet(CResourceHandler::GetInstance()->GetMode(),
                   CResourceHandler::GetInstance()->GetHasHTTPSMS() != 0, parent)
{
}

// The Apply button pointer starts as null and is assigned before the first selection; the Modified
// lambda reads it only when a page emits.
CConfigSheet::CConfigSheet(int mode, bool hasHTTPSMS, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeWidget), m_stack(new QStackedWidget), m_caption(new QLabel),
      m_selectSubPage(new QLabel(QStringLiteral("Please select a sub-page"))),
      m_applyButton(nullptr)
{
    setWindowTitle(QStringLiteral("Configuration Settings"));
    setObjectName(QStringLiteral("configSheet"));
    setSizeGripEnabled(true);
    setMinimumSize(540, 550);

    m_tree->setObjectName(QStringLiteral("pageTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(120);
    m_stack->setObjectName(QStringLiteral("pageStack"));
    m_stack->setMinimumWidth(200);
    m_caption->setObjectName(QStringLiteral("pageCaption"));
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.2);
    m_caption->setFont(captionFont);
    m_selectSubPage->setObjectName(QStringLiteral("selectSubPageLabel"));
    static_cast<QLabel *>(m_selectSubPage)->setAlignment(Qt::AlignCenter);
    // The placeholder is the stack's first widget and is shown while a group node is selected.
    m_stack->addWidget(m_selectSubPage);

    for (PageKind kind : vexa::ui::config::SheetPages(mode, hasHTTPSMS)) {
        CCfgPage *page = MakePage(kind);
        // "Enterprise::Agent Settings" splits into node "Enterprise" and item "Agent Settings".
        // NodeItem reuses an existing node, so the seven basic pages share one "Basic" node.
        const QStringList path = page->Caption().split(QStringLiteral("::"));
        QTreeWidgetItem *node = NodeItem(path.first());
        if (!node) {
            node = new QTreeWidgetItem(m_tree, {path.first()});
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        auto *item = new QTreeWidgetItem(node, {path.last()});
        // The stored index is the position the page takes in m_pages on the next line, and
        // PageItem, ShowItem and OnCurrentItemChanged follow this link back.
        item->setData(0, PageRole, int(m_pages.size()));
        m_pages.push_back(page);
        m_stack->addWidget(page);
        // A Modified signal from any page enables Apply, and only a successful ApplyChanges
        // disables it again.
        connect(page, &CCfgPage::Modified, this, [this] { m_applyButton->setEnabled(true); });
    }
    m_tree->expandAll();

    auto *pageSide = new QWidget;
    auto *pageLayout = new QVBoxLayout(pageSide);
    pageLayout->setContentsMargins(6, 0, 0, 0);
    pageLayout->addWidget(m_caption);
    pageLayout->addWidget(m_stack, 1);
    auto *splitter = new QSplitter;
    splitter->setObjectName(QStringLiteral("sheetSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_tree);
    splitter->addWidget(pageSide);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({TreeWidth, 450});

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                         | QDialogButtonBox::Apply);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    m_applyButton = buttons->button(QDialogButtonBox::Apply);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_applyButton->setEnabled(false);
    // OK runs OnOK, which accepts only after a successful write, while Cancel rejects at once.
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &CConfigSheet::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, &CConfigSheet::OnApply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Connected before the first setCurrentItem, so selecting General goes through
    // OnCurrentItemChanged and is loaded like any other page.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CConfigSheet::OnCurrentItemChanged);
    // The first page is shown at once, as the sheet opens on it.
    m_tree->setCurrentItem(PageItem(PageKind::General));
    // The sheet opens wide enough for its widest page beside the tree: a page squeezed narrower
    // than its labels and buttons need in the screen's font cuts them off. The extra width goes
    // to the page side.
    int widestPage = 0;
    for (const CCfgPage *page : m_pages)
        widestPage = std::max(widestPage, page->minimumSizeHint().width());
    const QMargins around = layout->contentsMargins();
    // With outer margins of 9, a splitter handle of 5 and a widest page of 400, the need is 9 +
    // 190 + 5 + 6 + 400 + 9 = 619, so the sheet still opens at the 640 floor.
    const int pagesNeed = around.left() + TreeWidth + splitter->handleWidth()
                          + pageLayout->contentsMargins().left() + widestPage + around.right();
    resize(std::max(640, pagesNeed), 600);
}

CConfigSheet::~CConfigSheet() = default;

CCfgPage *CConfigSheet::Page(PageKind kind) const
{
    // Returns null for a kind that SheetPages left out of this sheet.
    for (CCfgPage *page : m_pages)
        if (page->Kind() == kind)
            return page;
    return nullptr;
}

CCfgPage *CConfigSheet::CurrentPage() const
{
    // qobject_cast gives null for the placeholder label, which is not a CCfgPage.
    return qobject_cast<CCfgPage *>(m_stack->currentWidget());
}

QTreeWidgetItem *CConfigSheet::PageItem(PageKind kind) const
{
    // Walks every item, skipping group nodes because they carry no PageRole data.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QVariant index = (*it)->data(0, PageRole);
        if (index.isValid() && m_pages[index.toUInt()]->Kind() == kind)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *CConfigSheet::NodeItem(const QString &node) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->text(0) == node)
            return m_tree->topLevelItem(i);
    return nullptr;
}

void CConfigSheet::ShowItem(QTreeWidgetItem *item)
{
    // A null item or a group node shows the node's text, or nothing, above the placeholder.
    const QVariant index = item ? item->data(0, PageRole) : QVariant();
    if (!index.isValid()) {
        m_caption->setText(item ? item->text(0) : QString());
        m_stack->setCurrentWidget(m_selectSubPage);
        return;
    }
    CCfgPage *page = m_pages[index.toUInt()];
    m_caption->setText(item->text(0));
    m_stack->setCurrentWidget(page);
}

void CConfigSheet::SelectQuietly(QTreeWidgetItem *item)
{
    // While the tree's signals are blocked, OnCurrentItemChanged does not run, so the target is
    // not validated, loaded or asked to Activate.
    const QSignalBlocker blocker(m_tree);
    m_tree->setCurrentItem(item);
    ShowItem(item);
}

bool CConfigSheet::LeavePage(CCfgPage *page)
{
    // A page that was never loaded, or one that opts out, is left without a check.
    if (!page || !page->TakesPartInApply())
        return true;
    if (const auto error = page->Validate()) {
        ReportFieldError(page, error->message, error->field);
        return false;
    }
    return true;
}

void CConfigSheet::ReportFieldError(CCfgPage *page, const QString &message, QWidget *field)
{
    // The page comes forward first so the message appears over the field it names, and a refused
    // line edit then has its text selected so typing replaces it.
    SelectQuietly(PageItem(page->Kind()));
    QMessageBox::warning(this, windowTitle(), message);
    if (field) {
        field->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->selectAll();
    }
}

void CConfigSheet::OnCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // The page being left is checked first, and if it refuses, ReportFieldError has already put
    // the tree back on it.
    const QVariant previousIndex = previous ? previous->data(0, PageRole) : QVariant();
    if (previousIndex.isValid() && !LeavePage(m_pages[previousIndex.toUInt()]))
        return; // the refused page is shown again with its message
    const QVariant index = current ? current->data(0, PageRole) : QVariant();
    if (!index.isValid()) {
        ShowItem(current);
        return;
    }
    CCfgPage *page = m_pages[index.toUInt()];
    // The first visit loads the page before Activate, so a page that refuses still counts as
    // loaded and by default takes part in later Apply.
    if (!page->IsLoaded())
        page->LoadFromOwner();
    // The page is not shown before it agrees (the access-control page asks for the password);
    // one that refuses sends the sheet back to its first page.
    if (!page->Activate()) {
        SelectQuietly(PageItem(PageKind::General));
        return;
    }
    ShowItem(current);
}

bool CConfigSheet::ApplyChanges()
{
    // The first pass only checks, so one refused field stops everything before any page writes.
    for (CCfgPage *page : m_pages) {
        if (!page->TakesPartInApply())
            continue;
        if (const auto error = page->Validate()) {
            ReportFieldError(page, error->message, error->field);
            return false;
        }
    }
    CConfigWriteFailures failures;
    // The second pass writes every loaded page, changed or not, in tree order, and failures is
    // read only after all of them have written.
    for (CCfgPage *page : m_pages)
        if (page->TakesPartInApply())
            page->Apply();
    if (!failures.Empty()) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Error in writing to configuration file!\n%1")
                                  .arg(failures.Files().join(QLatin1Char('\n'))));
        return false;
    }
    // After a refusal or a write failure Apply stays enabled, so the user can try again.
    m_applyButton->setEnabled(false);
    return true;
}

void CConfigSheet::OnOK()
{
    // A refusal or a write failure keeps the sheet open.
    if (ApplyChanges())
        accept();
}

void CConfigSheet::OnApply()
{
    // The result is dropped because ApplyChanges has already shown any message, and the sheet
    // stays open either way.
    ApplyChanges();
}
