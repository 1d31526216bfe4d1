/*
 * Implements a check-list over QListWidget. Every line is user-checkable and keeps 64-bit item
 * data under Qt::UserRole. The index-based accessors accept an index that has no line: setting
 * does nothing, and reading returns 0.
 */
#include "mychecklistbox.h"

CMyCheckListBox::CMyCheckListBox(QWidget *parent) : QListWidget(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int CMyCheckListBox::AddString(const QString &text, qint64 itemData)
{
    auto *line = new QListWidgetItem(text, this);
    line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
    line->setCheckState(Qt::Unchecked);
    line->setData(Qt::UserRole, itemData);
    // The new line is appended last, so its index is count() - 1.
    return count() - 1;
}

void CMyCheckListBox::SetCheck(int index, int check)
{
    // An index without a line is ignored; any nonzero check ticks the line.
    if (QListWidgetItem *line = item(index))
        line->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

int CMyCheckListBox::GetCheck(int index) const
{
    const QListWidgetItem *line = item(index);
    return line && line->checkState() == Qt::Checked ? 1 : 0;
}

qint64 CMyCheckListBox::GetItemData(int index) const
{
    const QListWidgetItem *line = item(index);
    // A missing line gives 0, the same value as data stored as 0.
    return line ? line->data(Qt::UserRole).toLongLong() : 0;
}
