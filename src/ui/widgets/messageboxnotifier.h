#pragma once

#include "platform/notifier.h"

#include <memory>

class QMessageBox;

namespace vexa::ui {

// The program's notifier: every notice goes to standard error; where a display exists it is also
// shown as a message box on the UI thread (queued when posted from another thread, so a worker
// never waits for a person). Without a display (the offscreen platform) nothing modal is shown
// and the notice goes to the debug log as well.
class MessageBoxNotifier : public platform::INotifier
{
public:
    void Notify(const platform::Notice &notice) override;

    static bool HasDisplay();
    // The box a notice is shown in.
    static std::unique_ptr<QMessageBox> Box(const platform::Notice &notice);
};

} // namespace vexa::ui
