/*
 * Shows an application-modal progress dialog at once and forwards each progress call to it,
 * processing events after each change so it paints while the caller works.
 */
#include "progresswnd.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace vexa::ui {

ProgressWnd::ProgressWnd(QWidget *owner, Buttons buttons)
    : m_dialog(new QProgressDialog(owner)), m_buttons(buttons)
{
    m_dialog->setObjectName(QStringLiteral("progressWindow"));
    if (buttons == NoCancel)
        m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // A minimum duration of 0 shows the dialog at once.
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(360);
    m_dialog->show();
    Repaint();
}

ProgressWnd::~ProgressWnd()
{
    delete m_dialog;
}

void ProgressWnd::SetTitle(const QString &title)
{
    m_dialog->setWindowTitle(title);
}

void ProgressWnd::SetRange(int lower, int upper)
{
    m_dialog->setRange(lower, upper);
    // Changing the range moves the bar back to its start.
    m_dialog->setValue(lower);
}

void ProgressWnd::SetStep(int step)
{
    m_step = step;
}

void ProgressWnd::SetText(const QString &text)
{
    m_dialog->setLabelText(text);
    Repaint();
}

void ProgressWnd::StepIt()
{
    SetPos(m_dialog->value() + m_step);
}

void ProgressWnd::SetPos(int pos)
{
    // Values past the maximum stop at the maximum; StepIt relies on this.
    m_dialog->setValue(std::min(pos, m_dialog->maximum()));
    Repaint();
}

bool ProgressWnd::Cancelled() const
{
    // The QPointer is null if the dialog was deleted elsewhere, for instance with its owner, and
    // that counts as not cancelled.
    return m_dialog && m_dialog->wasCanceled();
}

void ProgressWnd::Repaint()
{
    // A click on Cancel is user input: let it through where there is a Cancel button.
    QCoreApplication::processEvents(m_buttons == WithCancel ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
}

} // namespace vexa::ui
