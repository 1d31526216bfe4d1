#pragma once

#include <QTreeWidget>

// The folder tree of the directory picker. It shows the current folder as a chain of path nodes
// ("/" and each part of the path, each the only child of the one before) with the folder's
// subfolders, sorted, under the last. Clicking a folder chooses it; double-clicking also moves
// the tree into it. Neither ever changes the process's working directory.
class CDirectoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum NodeKind
    {
        SubfolderNode = 0,
        PathNode = 2
    };
    static constexpr int KindRole = Qt::UserRole;

    explicit CDirectoryTree(QWidget *parent = nullptr);

    // Shows the folder: false, with a message, when the path is empty.
    bool Fill(const QString &path);
    // The chosen folder: the one last clicked or moved into.
    QString Path() const { return m_path; }
    // Adds the folder's subfolders (hidden ones left out) under the node, sorted, and expands it;
    // a folder that cannot be listed gets none, with a message naming it.
    void ListSubfolders(const QString &path, QTreeWidgetItem *node);
    // What a double-click on the node does.
    void OnDoubleClick(QTreeWidgetItem *node);

    static int Kind(const QTreeWidgetItem *node) { return node->data(0, KindRole).toInt(); }

Q_SIGNALS:
    // The user chose another folder.
    void PathChanged(const QString &path);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &text, NodeKind kind);
    static void SetKind(QTreeWidgetItem *node, NodeKind kind);

    QString m_path;
};
