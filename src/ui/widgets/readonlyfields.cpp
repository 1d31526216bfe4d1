#include "readonlyfields.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionFrame>
#include <cmath>

namespace vexa::ui {

namespace {

// Set while a field looks read-only: the focus policy it had, its own palette if it had one, and
// its minimum width.
const char *const EditableFocus = "vexaEditableFocus";
const char *const EditablePalette = "vexaEditablePalette";
const char *const EditableMinimumWidth = "vexaEditableMinimumWidth";
// Set once the field's text changes are followed.
const char *const FollowsValue = "vexaFollowsValue";
// The value the field's tool tip shows because the field is too narrow for it.
const char *const ValueTip = "vexaValueTip";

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

// The width the field needs to show its whole text unscrolled, measured as QLineEdit measures its
// own size: the text, two pixels each side of it and one for the cursor, the text and contents
// margins, and the frame the style draws around them.
int WholeValueWidth(const QLineEdit *field)
{
    const QMargins text = field->textMargins();
    const QMargins contents = field->contentsMargins();
    const int inner = int(std::ceil(QFontMetricsF(field->font()).horizontalAdvance(field->text())))
                      + 2 * 2 + 1 + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame frame;
    frame.initFrom(field);
    frame.rect = field->rect();
    frame.lineWidth = field->hasFrame()
                          ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field)
                          : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    return field->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, field->fontMetrics().height()),
                           field)
        .width();
}

// A read-only field cannot be scrolled by the keyboard, as it never has the focus: it asks its
// layout for the room its whole value needs, so that an IMSI shows every digit. A value wider
// than most of the screen (a deep folder path) would push its window off the screen: the field
// then stops there, shows the value's start and holds the whole value in its tool tip.
void FitValue(QLineEdit *field)
{
    const int whole = WholeValueWidth(field);
    const QScreen *screen = field->screen();
    const int most = screen ? screen->availableGeometry().width() * 3 / 4 : whole;
    field->setMinimumWidth(
        std::max(field->property(EditableMinimumWidth).toInt(), std::min(whole, most)));
    if (whole > most) {
        field->setCursorPosition(0);
        field->setToolTip(field->text());
    } else if (field->toolTip() == field->property(ValueTip).toString()) {
        field->setToolTip(QString());
    }
    field->setProperty(ValueTip, whole > most ? field->text() : QString());
}

void LookReadOnly(QLineEdit *field)
{
    if (LooksReadOnly(field) || BelongsToControl(field))
        return;
    field->setProperty(EditableFocus, int(field->focusPolicy()));
    field->setProperty(EditableMinimumWidth, field->minimumWidth());
    if (!field->property(FollowsValue).isValid()) {
        field->setProperty(FollowsValue, true);
        QObject::connect(field, &QLineEdit::textChanged, field, [field] {
            if (LooksReadOnly(field))
                FitValue(field);
        });
    }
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
    FitValue(field);
}

void LookEditable(QLineEdit *field)
{
    if (!LooksReadOnly(field))
        return;
    field->setFocusPolicy(Qt::FocusPolicy(field->property(EditableFocus).toInt()));
    const QVariant palette = field->property(EditablePalette);
    field->setPalette(palette.isValid() ? palette.value<QPalette>() : QPalette());
    field->setMinimumWidth(field->property(EditableMinimumWidth).toInt());
    field->setProperty(EditableFocus, QVariant());
    field->setProperty(EditablePalette, QVariant());
    field->setProperty(EditableMinimumWidth, QVariant());
}

bool TakesTab(const QWidget *control, const QWidget *window)
{
    return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled()
           && control->isVisibleTo(window);
}

// Gives the first focus of the field's window, before anything has it, to the control after the
// field when no control before it takes Tab: the field would have had it. The control shows that
// it has the focus, as one reached by Tab does: styles draw the focus of a button only in a
// window whose focus the keyboard moved.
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
            if (passed) {
                window->setAttribute(Qt::WA_KeyboardFocusChange);
                control->setFocus(Qt::TabFocusReason);
            }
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
