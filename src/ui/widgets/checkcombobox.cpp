/*
 * A combo box whose items carry check boxes. The items live in a QStandardItemModel with a check
 * state. Clicks and keys in the popup list toggle them through an event filter, and the closed box
 * shows the checked items' texts joined by commas. Every check change, whether from code or the
 * user, passes through the model's dataChanged. That handler emits CheckChanged for each row in
 * the range and repaints.
 */
#include "checkcombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

CCheckComboBox::CCheckComboBox(QWidget *parent) : QComboBox(parent)
{
    // Ticks are kept by a standard model; the list's clicks and keys toggle them.
    setModel(new QStandardItemModel(this));
    // The filter is installed on both: mouse events arrive at the viewport, key events at the
    // view.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                   const QList<int> &roles) {
                // An empty roles list means any role may have changed, so it counts as a check
                // change; a change naming only other roles is ignored.
                if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
                    return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    Q_EMIT CheckChanged(row, GetCheck(row));
                update();
            });
}

int CCheckComboBox::AddString(const QString &text, const QVariant &data)
{
    auto *item = new QStandardItem(text);
    item->setData(data, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
    static_cast<QStandardItemModel *>(model())->appendRow(item);
    // The new item is appended last, so its index is count − 1.
    return count() - 1;
}

void CCheckComboBox::SetCheck(int index, bool checked)
{
    // An unchanged state is skipped, so signals fire only on real changes. CheckAll(true) on three
    // items with one already ticked emits twice.
    if (index < 0 || index >= count() || GetCheck(index) == checked)
        return;
    setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool CCheckComboBox::GetCheck(int index) const
{
    // A partially checked item reads as unchecked.
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CCheckComboBox::CheckAll(bool checked)
{
    for (int index = 0; index < count(); ++index)
        SetCheck(index, checked);
}

QList<int> CCheckComboBox::CheckedIndexes() const
{
    QList<int> checked;
    for (int index = 0; index < count(); ++index)
        if (GetCheck(index))
            checked << index;
    return checked;
}

void CCheckComboBox::SetCheckedIndexes(const QList<int> &indexes)
{
    // Indexes outside the item range are ignored, and duplicates do no harm.
    for (int index = 0; index < count(); ++index)
        SetCheck(index, indexes.contains(index));
}

QString CCheckComboBox::CheckedText() const
{
    QStringList texts;
    for (const int index : CheckedIndexes())
        texts << itemText(index);
    return texts.join(QStringLiteral(", "));
}

void CCheckComboBox::Toggle(int index)
{
    SetCheck(index, !GetCheck(index));
}

bool CCheckComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A release on an item toggles it; swallowing it keeps the list open for the next one.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->pos());
        if (index.isValid())
            Toggle(index.row());
        // A release over empty space is swallowed too, so the popup stays open.
        return true;
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current item the row is -1; GetCheck reads it as false and SetCheck's range
            // check ignores it.
            Toggle(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CCheckComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With nothing checked the label is empty.
    option.currentText = CheckedText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
