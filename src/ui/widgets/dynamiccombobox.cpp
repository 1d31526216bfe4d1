/*
 * Typed text is never added as an item, and the box takes the system font, not its parent's.
 */
#include "dynamiccombobox.h"

#include <QComboBox>

QComboBox *CDynamicComboBox::Create(QWidget *parent, int controlID)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return static_cast<QComboBox *>(Place(combo, parent, controlID, Font::System));
}
