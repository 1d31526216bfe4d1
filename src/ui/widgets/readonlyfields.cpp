#include "readonlyfields.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace vexa::ui {

namespace {

// Set while a field looks read-only: the focus policy it had, and its own palette if it had one.
const char *const EditableFocus = "vexaEditableFocus";
const char *const EditablePalette = "vexaEditablePalette";

bool LooksReadOnly(const QLineEdit *field)
{
    return field->property(EditableFocus).isValid();
}

bool BelongsToControl(const QLineEdit *field)
{
    const QObject *parent = field->parent();
    return qobject_cast<const QAbstractSpinBox *>(parent)
           || qobject_cast<const QComboBox *>(parent);
}

void LookReadOnly(QLineEdit *field)
{
    if (LooksReadOnly(field) || BelongsToControl(field))
        return;
    field->setProperty(EditableFocus, int(field->focusPolicy()));
    const bool ownPalette = field->testAttribute(Qt::WA_SetPalette);
    if (ownPalette)
        field->setProperty(EditablePalette, field->palette());
    // Only the field's background changes; every other colour still follows its window.
    const QPalette window = field->palette();
    QPalette look = ownPalette ? window : QPalette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        look.setBrush(group, QPalette::Base, window.brush(group, QPalette::Window));
    field->setPalette(look);
    field->setFocusPolicy(Qt::NoFocus);
}

void LookEditable(QLineEdit *field)
{
    if (!LooksReadOnly(field))
        return;
    field->setFocusPolicy(Qt::FocusPolicy(field->property(EditableFocus).toInt()));
    const QVariant palette = field->property(EditablePalette);
    field->setPalette(palette.isValid() ? palette.value<QPalette>() : QPalette());
    field->setProperty(EditableFocus, QVariant());
    field->setProperty(EditablePalette, QVariant());
}

bool TakesTab(const QWidget *control, const QWidget *window)
{
    return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled()
           && control->isVisibleTo(window);
}

// Gives the first focus of the field's window, before anything has it, to the control after the
// field when no control before it takes Tab: the field would have had it.
void PassFirstFocus(QLineEdit *field)
{
    QWidget *window = field->window();
    if (window->focusWidget())
        return;
    bool passed = false;
    for (QWidget *control = window->nextInFocusChain(); control != window;
         control = control->nextInFocusChain()) {
        if (control == field) {
            passed = true;
        } else if (TakesTab(control, window)) {
            if (passed)
                control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

class EveryField : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::ReadOnlyChange && type != QEvent::Show)
            return false;
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (!field)
            return false;
        if (type == QEvent::Show) {
            if (LooksReadOnly(field))
                PassFirstFocus(field);
        } else if (field->isReadOnly()) {
            // A field turned read-only before it is polished takes its window's colour then.
            if (type == QEvent::Polish || field->testAttribute(Qt::WA_WState_Polished))
                LookReadOnly(field);
        } else {
            LookEditable(field);
        }
        return false;
    }
};

} // namespace

void LookReadOnlyInEveryField()
{
    static EveryField watch;
    qApp->installEventFilter(&watch);
}

} // namespace vexa::ui
