#pragma once

#include "configrules.h"

#include <QDialog>
#include <vector>

class CCfgPage;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "Configuration Settings": a tree of page captions beside the selected page, with OK, Cancel
// and Apply. Which pages it holds depends on the operating mode and whether the HTTP gateway is
// enabled. A page is loaded from its owner the first time it is selected; Apply and OK check,
// then write every page that was shown, and a page whose field is refused writes nothing.
// Cancel closes the sheet and keeps what an earlier Apply wrote.
class CConfigSheet : public QDialog
{
    Q_OBJECT
public:
    // The mode and gateway switch of the resource handler.
    explicit CConfigSheet(QWidget *parent = nullptr);
    CConfigSheet(int mode, bool hasHTTPSMS, QWidget *parent = nullptr);
    ~CConfigSheet() override;

    // The page of that kind, or null when this sheet does not hold it.
    CCfgPage *Page(vexa::ui::config::PageKind kind) const;
    const std::vector<CCfgPage *> &Pages() const { return m_pages; }
    // The page shown now, or null while a group node is selected.
    CCfgPage *CurrentPage() const;
    QTreeWidget *Tree() const { return m_tree; }
    // The tree item of a page, or of a group node ("Basic", "Device", "Enterprise").
    QTreeWidgetItem *PageItem(vexa::ui::config::PageKind kind) const;
    QTreeWidgetItem *NodeItem(const QString &node) const;

    // Checks every page shown so far, then writes them. False when a field was refused (its
    // page is shown with the message) or a file could not be written (a message names it).
    bool ApplyChanges();

private:
    void OnCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    // Shows the item's page (or the group node's text) without asking anything.
    void ShowItem(QTreeWidgetItem *item);
    void SelectQuietly(QTreeWidgetItem *item);
    bool LeavePage(CCfgPage *page);
    void ReportFieldError(CCfgPage *page, const QString &message, QWidget *field);
    void OnOK();
    void OnApply();

    std::vector<CCfgPage *> m_pages; // in tree order
    QTreeWidget *m_tree;
    QStackedWidget *m_stack;
    QLabel *m_caption;
    QWidget *m_selectSubPage;
    QPushButton *m_applyButton;
};
