/*
 * Makes each radio button and puts it in a button group kept as a property of the parent.
 */
#include "dynamicradiobtn.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {
// The parent's current group: the one the next button without GroupStart joins.
constexpr char CurrentGroup[] = "vexaRadioGroup";
} // namespace

QRadioButton *CDynamicRadioBtn::Create(QWidget *parent, int controlID)
{
    auto *button = new QRadioButton(m_caption, parent);
    // A parent without a group, or a button with GroupStart, starts a new group that the parent
    // owns and later buttons join. For example, with A, B, then C made with GroupStart, A and B
    // share one group and C starts another.
    auto *group = qobject_cast<QButtonGroup *>(parent->property(CurrentGroup).value<QObject *>());
    if (!group || (m_style & DynamicStyle::GroupStart)) {
        group = new QButtonGroup(parent);
        parent->setProperty(CurrentGroup, QVariant::fromValue<QObject *>(group));
    }
    group->addButton(button);
    return static_cast<QRadioButton *>(Place(button, parent, controlID));
}
