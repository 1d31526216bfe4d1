#pragma once

#include <QString>

namespace vexa::platform {

// A progress window as engines see it. The UI implements it with a progress dialog; engines and
// tests use the silent one or a recording one of their own.
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void SetTitle(const QString &title) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetText(const QString &text) = 0;
    virtual void StepIt() = 0;
    virtual void SetPos(int pos) = 0;
    virtual bool Cancelled() const { return false; }
};

class SilentProgress : public IProgress
{
public:
    void SetTitle(const QString &) override {}
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetText(const QString &) override {}
    void StepIt() override {}
    void SetPos(int) override {}
};

} // namespace vexa::platform
