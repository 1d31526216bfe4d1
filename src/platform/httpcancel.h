#pragma once

#include <functional>
#include <map>
#include <mutex>

namespace vexa::platform {

// Ends HTTP calls from another thread, so a stop never waits for a peer that is slow to answer.
// Once cancelled it stays so: a call given it that is running ends at once (a transport error,
// nothing of the answer kept), and a call that starts later ends before it connects.
class HttpCancel
{
public:
    HttpCancel() = default;
    HttpCancel(const HttpCancel &) = delete;
    HttpCancel &operator=(const HttpCancel &) = delete;

    // Any thread.
    void Cancel();
    bool IsCancelled() const;

    // Held by a call while it runs: how to end it. The end is called under the cancel's lock, so
    // it never reaches a call that has already ended (the attachment is gone by then).
    class Attachment
    {
    public:
        Attachment(const HttpCancel *cancel, std::function<void()> end);
        ~Attachment();
        Attachment(const Attachment &) = delete;
        Attachment &operator=(const Attachment &) = delete;
        // The call was cancelled before it attached: it ends before it starts.
        bool Cancelled() const { return m_cancelledBefore; }

    private:
        const HttpCancel *m_cancel;
        int m_key = 0;
        bool m_cancelledBefore = false;
    };

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    mutable int m_nextKey = 0;
    mutable std::map<int, std::function<void()>> m_running;
};

} // namespace vexa::platform
