/*
 * Checks that read-only line edits look and act read-only. The fields are found first; each
 * field's most common colour is then compared with the colour it has when made editable in the
 * same place. After that, Tab and Shift+Tab are pressed from every control that takes the focus,
 * and ShowsWholeValue is asked whether the field's own value and a long path both show whole.
 * Checks run in that order and stop at the first failure; each field's read-only state, text and
 * geometry are put back, and the window gets its first size again before success is returned.
 */
#include "readonlylook.h"

#include "wholetext.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QTest>

namespace vexa::test {

namespace {

// The colour most of the field is drawn in.
QRgb Background(QLineEdit &field)
{
    // Every pixel of the grab is counted; a tie goes to whichever colour the hash yields first.
    const QImage picture = field.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return most;
}

QString Name(const QWidget *widget)
{
    // A null widget is named "nothing", since the focus may be on no widget at all.
    return widget
               ? QString::fromLatin1(widget->metaObject()->className()) + ' ' + widget->objectName()
               : QStringLiteral("nothing");
}

} // namespace

QList<QLineEdit *> ReadOnlyFields(const QWidget &window)
{
    QList<QLineEdit *> fields;
    // A spin box or combo box has a line edit of its own as a child; it is left out because the
    // check concerns plain text fields.
    for (QLineEdit *field : window.findChildren<QLineEdit *>())
        if (field->isReadOnly() && field->isVisibleTo(&window)
            && !qobject_cast<QAbstractSpinBox *>(field->parent())
            && !qobject_cast<QComboBox *>(field->parent()))
            fields << field;
    return fields;
}

::testing::AssertionResult ReadOnlyFieldsLookReadOnly(QWidget &window)
{
    const QList<QLineEdit *> fields = ReadOnlyFields(window);
    if (fields.isEmpty())
        return ::testing::AssertionFailure() << "the window shows no read-only field";
    for (QLineEdit *field : fields) {
        const QRgb readOnly = Background(*field);
        // The field is drawn editable in the same place, then made read-only again; the third grab
        // below makes sure the original look comes back too.
        field->setReadOnly(false);
        const QRgb editable = Background(*field);
        field->setReadOnly(true);
        if (readOnly == editable)
            return ::testing::AssertionFailure()
                   << Name(field).toStdString() << " is drawn on "
                   << QColor(readOnly).name().toStdString() << " as when it takes typing";
        if (Background(*field) != readOnly)
            return ::testing::AssertionFailure()
                   << Name(field).toStdString() << " looks otherwise once read-only again";
    }

    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return ::testing::AssertionFailure() << "the window does not become active";
    // The window must not give the focus to a read-only field when it becomes active.
    if (fields.contains(QApplication::focusWidget()))
        return ::testing::AssertionFailure()
               << "the window starts on " << Name(QApplication::focusWidget()).toStdString();
    QList<QWidget *> controls;
    // The walk follows the focus chain from the window round to the window again. It keeps
    // enabled, shown controls whose policy includes the Tab bit, so strong-focus controls count
    // too.
    for (QWidget *control = window.nextInFocusChain(); control != &window;
         control = control->nextInFocusChain())
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled()
            && control->isVisibleTo(&window))
            controls << control;
    for (QWidget *control : controls)
        for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
            control->setFocus(Qt::OtherFocusReason);
            QWidget *from = QApplication::focusWidget();
            // The key goes to whatever holds the focus after setFocus, which can be another widget
            // than the control; it falls back to the control when nothing does.
            QTest::keyClick(from ? from : control, Qt::Key_Tab, direction);
            QWidget *landed = QApplication::focusWidget();
            if (fields.contains(landed))
                return ::testing::AssertionFailure()
                       << (direction == Qt::ShiftModifier ? "Shift+Tab" : "Tab") << " from "
                       << Name(from).toStdString() << " lands on " << Name(landed).toStdString();
        }

    // Without the focus a field cannot be scrolled: what it holds must show whole.
    const QString longValue
        = QStringLiteral("/home/åsa/Företag/Säkerhetskopior/Vexa Database Archive 2026-03-12");
    const QSize size = window.size();
    for (QLineEdit *field : fields) {
        const QString value = field->text();
        const QRect place = field->geometry(); // a field placed by hand keeps it after the check
        ::testing::AssertionResult whole = ShowsWholeValue(*field);
        // The long value is tried only once the field's own value shows whole. Text and geometry
        // are restored after it, since setting the long value can make the layout move the field.
        if (whole) {
            field->setText(longValue);
            whole = ShowsWholeValue(*field);
            field->setText(value);
            field->setGeometry(place);
        }
        if (!whole)
            return whole;
    }
    // Pending layout work from the changed texts is handled before the window is resized back, so
    // it cannot undo the resize.
    QCoreApplication::processEvents();
    window.resize(size);
    return ::testing::AssertionSuccess();
}

} // namespace vexa::test
