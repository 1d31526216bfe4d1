#include "directorytree.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>

namespace {

// The folder a node stands for: its text and its ancestors', from the top.
QString NodePath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (; node; node = node->parent())
        parts.prepend(node->text(0));
    if (parts.isEmpty())
        return {};
    const QString root = parts.takeFirst();
    if (parts.isEmpty())
        return root;
    return (root.endsWith(u'/') ? root : root + u'/') + parts.join(u'/');
}

} // namespace

CDirectoryTree::CDirectoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setExpandsOnDoubleClick(false);
    // A click on a folder chooses it; a double-click also moves the tree into it.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (!node)
            return;
        const QString path = NodePath(node);
        if (path == m_path)
            return;
        m_path = path;
        Q_EMIT PathChanged(m_path);
    });
}

void CDirectoryTree::SetKind(QTreeWidgetItem *node, NodeKind kind)
{
    node->setData(0, KindRole, kind);
    const auto icon = kind == PathNode ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon;
    node->setIcon(0, QApplication::style()->standardIcon(icon));
}

QTreeWidgetItem *CDirectoryTree::AddNode(QTreeWidgetItem *parent, const QString &text,
                                         NodeKind kind)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, text);
    SetKind(node, kind);
    return node;
}

bool CDirectoryTree::Fill(const QString &path)
{
    clear();
    if (path.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("GetLastError"),
                              QStringLiteral("The current directory cannot be read."));
        return false;
    }
    m_path = QDir::cleanPath(path);
    QStringList parts = m_path.split(u'/', Qt::SkipEmptyParts);
    parts.prepend(QStringLiteral("/"));
    QTreeWidgetItem *last = nullptr;
    for (const QString &part : parts) {
        last = AddNode(last, part, PathNode);
        last->setExpanded(true);
    }
    setCurrentItem(last);
    ListSubfolders(m_path, last);
    return true;
}

void CDirectoryTree::ListSubfolders(const QString &path, QTreeWidgetItem *node)
{
    const QFileInfo folder(path);
    if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable()) {
        QMessageBox::warning(
            this, QStringLiteral("Choose Directory"),
            QStringLiteral("The folder %1 cannot be read.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Hidden folders (settings and caches) are left out, as the system's own file windows do.
    const QStringList names = QDir(path).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString &name : names)
        AddNode(node, name, SubfolderNode);
    node->setExpanded(true);
}

void CDirectoryTree::OnDoubleClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (node->isExpanded() && node->childCount() > 0) {
        // Its subfolders are showing: it is the current folder already.
        if (Kind(node->child(0)) == SubfolderNode)
            return;
        // The next path node goes, with everything under it.
        delete node->takeChild(0);
    } else {
        // A subfolder becomes the last path node, the only child of its parent. Whatever it
        // held is listed afresh, so no folder shows twice.
        SetKind(node, PathNode);
        qDeleteAll(node->takeChildren());
        if (QTreeWidgetItem *parent = node->parent()) {
            for (int i = parent->childCount() - 1; i >= 0; --i)
                if (parent->child(i) != node)
                    delete parent->takeChild(i);
        }
    }
    setCurrentItem(node);
    if (const QString path = NodePath(node); path != m_path) {
        m_path = path;
        Q_EMIT PathChanged(m_path);
    }
    ListSubfolders(m_path, node);
}

void CDirectoryTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The tree neither expands nor collapses by itself on a double-click.
    if (QTreeWidgetItem *node = itemAt(event->position().toPoint())) {
        setCurrentItem(node);
        OnDoubleClick(node);
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}
