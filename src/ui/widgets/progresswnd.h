#pragma once

#include "platform/progress.h"

#include <QPointer>

#include <QProgressDialog>

namespace vexa::ui {

// A modal progress window for long operations (clean-up, imports, printing): title, text and a
// smooth bar, and a Cancel button where the work can stop. It repaints as it advances, since the
// caller runs no event loop meanwhile.
class ProgressWnd : public platform::IProgress
{
public:
    enum Buttons
    {
        NoCancel,
        WithCancel
    };

    explicit ProgressWnd(QWidget *owner = nullptr, Buttons buttons = NoCancel);
    ~ProgressWnd() override;

    void SetTitle(const QString &title) override;
    void SetRange(int lower, int upper) override;
    void SetStep(int step) override;
    void SetText(const QString &text) override;
    void StepIt() override;
    void SetPos(int pos) override;
    bool Cancelled() const override;

    QProgressDialog *Window() const { return m_dialog; }

private:
    void Repaint();

    QPointer<QProgressDialog> m_dialog;
    Buttons m_buttons;
    int m_step = 1;
};

} // namespace vexa::ui
