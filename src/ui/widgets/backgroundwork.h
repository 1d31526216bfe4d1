#pragma once

#include "platform/progress.h"

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace vexa::ui {

// What long work on a worker thread reports, and how it learns that the user cancelled.
class WorkProgress
{
public:
    void SetTotal(int total) { m_total = total; }
    void SetDone(int done) { m_done = done; }
    bool Cancelled() const { return m_cancelled; }

    int Total() const { return m_total; }
    int Done() const { return m_done; }
    void Cancel() { m_cancelled = true; }

private:
    std::atomic<int> m_total{0};
    std::atomic<int> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

// A work's progress as the engines' progress interface: the range and position reach the bar,
// Cancel reaches Cancelled(); titles and texts stay with the window's own.
class WorkProgressAdapter : public platform::IProgress
{
public:
    explicit WorkProgressAdapter(WorkProgress &work) : m_work(work) {}
    void SetTitle(const QString &) override {}
    void SetRange(int lower, int upper) override { m_work.SetTotal(upper - lower); }
    void SetStep(int) override {}
    void SetText(const QString &) override {}
    void StepIt() override { m_work.SetDone(m_work.Done() + 1); }
    void SetPos(int pos) override { m_work.SetDone(pos); }
    bool Cancelled() const override { return m_work.Cancelled(); }

private:
    WorkProgress &m_work;
};

// Runs the work on a worker thread while a modal progress window with Cancel shows how far it
// is; the window stays responsive and returns once the work has ended (after a Cancel too, when
// the work has noticed it). The work must not touch widgets. False when the user cancelled.
bool RunWithProgress(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void(WorkProgress &)> &work);

} // namespace vexa::ui
