/*
 * Keeps each control's number as a dynamic property on the widget, and finds controls by searching
 * a window's descendants for that number.
 */
#include "controlid.h"

#include <QVariant>
#include <QWidget>

namespace vexa::ui {

namespace {
constexpr char Property[] = "vexaControlID";
} // namespace

void SetControlID(QWidget *control, int id)
{
    if (control)
        control->setProperty(Property, id);
}

int ControlID(const QWidget *control)
{
    return control ? control->property(Property).toInt() : 0;
}

QWidget *FindControl(const QWidget *window, int id)
{
    // Number 0 means no number, so it is never searched for. The first match in findChildren order
    // wins.
    if (!window || id == 0)
        return nullptr;
    for (QWidget *child : window->findChildren<QWidget *>())
        if (ControlID(child) == id)
            return child;
    return nullptr;
}

QWidget *FindNearestControl(const QWidget *control, int id)
{
    // The search stops after the control's own window, so a control in another top-level window is
    // never found.
    for (const QWidget *owner = control ? control->parentWidget() : nullptr; owner;
         owner = owner->isWindow() ? nullptr : owner->parentWidget())
        if (QWidget *found = FindControl(owner, id))
            return found;
    return nullptr;
}

} // namespace vexa::ui
