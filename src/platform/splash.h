#pragma once

namespace vexa::platform {

// The picture shown while the managers start. The UI implements it with a window; without one
// (tests, a program with no display) nothing is shown.
class ISplash
{
public:
    virtual ~ISplash() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0; // also repaints the main window when one exists
};

class NoSplash : public ISplash
{
public:
    void Show() override {}
    void Hide() override {}
};

} // namespace vexa::platform
