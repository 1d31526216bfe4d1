/*
 * Watches for modal windows on a 10 ms timer and answers them for the test while the code under
 * test sits in exec. Each poll passes a message box to Answer and a window that matches the front
 * queued action to that action. Any other modal window that stays for 500 polls fails the test and
 * is dismissed, and so is a handled window still open after its action. Actions and clicks are
 * queued rather than run inside the poll, so any modal window they open is polled in turn.
 * m_handled stops a window from being handled twice while it stays shown.
 */
#include "modaldriver.h"

#include "picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace vexa::test {

namespace {
constexpr int PollMs = 10;
// 500 polls of 10 ms each.
constexpr int UnexpectedDialogPolls = 500; // five seconds
} // namespace

ModalDriver::ModalDriver()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::Poll);
    m_timer.start(PollMs);
}

ModalDriver::~ModalDriver()
{
    m_timer.stop();
    // Actions left here mean the dialog they expected never appeared; each is reported by its
    // type's class name.
    for (const Action &action : m_actions)
        ADD_FAILURE() << "no " << action.type->className() << " was shown";
}

void ModalDriver::AnswerMessageBox(const QString &textContains, QMessageBox::StandardButton button)
{
    // Rules keep their insertion order, and Answer takes the first one whose text the box
    // contains. With rules "Delete" then "Delete 3", a box saying "Delete 3 rules?" gets the
    // "Delete" answer.
    for (auto &[text, answer] : m_rules)
        if (text == textContains) {
            answer = button; // a later answer to the same words replaces the earlier one
            return;
        }
    m_rules.emplace_back(textContains, button);
}

void ModalDriver::PictureOfMessageBox(const QString &textContains, const QString &fileName)
{
    // Each request is used once, because Answer erases it after saving; queue the same text twice
    // to picture two boxes.
    m_pictures.emplace_back(textContains, fileName);
}

QStringList ModalDriver::MessageBoxTexts() const
{
    QStringList texts;
    for (const SeenMessageBox &box : m_seen)
        texts << box.text;
    return texts;
}

void ModalDriver::Poll()
{
    // A window handled once is handled again when it is shown again (a dialog run twice).
    for (QWidget *widget : QSet<QWidget *>(m_handled))
        if (!widget->isVisible())
            m_handled.remove(widget);
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (m_handled.contains(modal)) {
        // Its action or answer ran, yet it is still waiting for a user: nothing else will close
        // it, so without this the test would hang.
        if (WaitedTooLong(modal)) {
            ADD_FAILURE() << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\" was left open after its "
                          << "action";
            Dismiss(modal);
        }
        return;
    }
    // A new window may reuse a destroyed one's address: forget each window when it goes.
    const auto markHandled = [this](QWidget *widget) {
        m_handled.insert(widget);
        connect(widget, &QObject::destroyed, this, [this, widget] { m_handled.remove(widget); });
    };
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        markHandled(modal);
        Answer(box);
        return;
    }
    // inherits also matches subclasses of the queued type. Only the front action is tried, so
    // actions meet dialogs in queue order.
    if (!m_actions.empty() && modal->metaObject()->inherits(m_actions.front().type)) {
        Action action = std::move(m_actions.front());
        m_actions.pop_front();
        markHandled(modal);
        // If the window is destroyed before the queued call runs, the action is skipped.
        QPointer<QWidget> target(modal);
        // Queued, so a modal window the action opens runs under this timer's watch too.
        QMetaObject::invokeMethod(
            this,
            [target, action] {
                if (target)
                    action.run(target);
            },
            Qt::QueuedConnection);
        return;
    }
    // An unmatched window gets time for the test to queue its action before it counts as
    // unexpected.
    if (!WaitedTooLong(modal))
        return;
    ADD_FAILURE() << "unexpected dialog " << modal->metaObject()->className() << " \""
                  << modal->windowTitle().toStdString() << "\"";
    markHandled(modal);
    Dismiss(modal);
}

bool ModalDriver::WaitedTooLong(QWidget *modal)
{
    // The count restarts whenever a different window is the one checked, so all 500 polls must be
    // spent on the same window.
    if (m_waitingOn != modal) {
        m_waitingOn = modal;
        m_waitedPolls = 0;
    }
    return ++m_waitedPolls >= UnexpectedDialogPolls;
}

void ModalDriver::Dismiss(QWidget *modal)
{
    // Cleared so the count starts from zero if the same address comes back modal.
    m_waitingOn = nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

void ModalDriver::Answer(QMessageBox *box)
{
    // Used when no rule's text is contained in the box's text.
    QMessageBox::StandardButton answer = m_defaultAnswer;
    for (const auto &[textContains, button] : m_rules)
        if (box->text().contains(textContains)) {
            answer = button;
            break;
        }
    m_seen.push_back({box->windowTitle(), box->text(), box->icon(), answer, box->grab().toImage()});
    for (auto picture = m_pictures.begin(); picture != m_pictures.end(); ++picture)
        if (box->text().contains(picture->first)) {
            SavePicture(*box, picture->second);
            m_pictures.erase(picture);
            break;
        }
    QAbstractButton *button = box->button(answer);
    if (!button) {
        ADD_FAILURE() << "message box \"" << box->text().toStdString()
                      << "\" has no button for the answer";
        // Falls back to the escape button, then to the first button. If the box has no buttons,
        // the pointer stays null and no click happens.
        button = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
    }
    QPointer<QAbstractButton> target(button);
    // The click runs after Poll returns, inside the box's own exec loop.
    QMetaObject::invokeMethod(
        this,
        [target] {
            if (target)
                target->click();
        },
        Qt::QueuedConnection);
}

void TypeInto(QWidget &root, const QString &objectName, const QString &text)
{
    auto *edit = root.findChild<QLineEdit *>(objectName);
    ASSERT_TRUE(edit) << "no line edit " << objectName.toStdString();
    // Sets the text at once, without key events, so textEdited is not emitted.
    edit->setText(text);
}

void ClickOn(QWidget &root, const QString &objectName)
{
    auto *button = root.findChild<QAbstractButton *>(objectName);
    ASSERT_TRUE(button) << "no button " << objectName.toStdString();
    button->click();
}

void SaveAs(QFileDialog &chooser, const QString &path)
{
    // Found by the object name of the widget-based dialog's file-name box. Without it the test
    // fails and the dialog is not accepted.
    QLineEdit *name = chooser.findChild<QLineEdit *>("fileNameEdit");
    if (!name) {
        ADD_FAILURE() << "the file dialog has no file name box";
        return;
    }
    name->setText(path);
    static_cast<QDialog &>(chooser).accept();
}

} // namespace vexa::test
