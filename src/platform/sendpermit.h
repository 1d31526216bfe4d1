#pragma once

#include <chrono>

namespace vexa::platform {

// Whether this program may put anything on the air now. A program may send only while it holds
// its main database's lock: on a server that lock can be lost (a frozen network, a stopped or
// paused process, a PC that slept) and another program may then take the database and its queue.
// So the lock's keeper renews the permit with every check that found the lock held, and the
// permit lapses by itself when no check has renewed it for its term, which ends before another
// program could take the lock. A lapsed permit comes back with the next good check. Once the
// lock is known to be another program's, the permit ends for good, at once, whatever the window
// or any other thread is doing.
//
// Every sender asks Granted() right before it takes a queue entry and right before it puts a
// message on the air; until a lock is held for the first time the permit stands (tests of the
// engines alone never hold one). A term counts on this machine's clock, which stands still while
// a virtual machine is paused: where the lock can be lost, a take also asks the server that this
// program still holds it (LockCanBeLost).
class SendPermit
{
public:
    // The clock of the permit's term: it runs on while the process is stopped and while the
    // machine sleeps (CLOCK_BOOTTIME), as the other program's wait for the lock does.
    struct Clock
    {
        using duration = std::chrono::nanoseconds;
        using rep = duration::rep;
        using period = duration::period;
        using time_point = std::chrono::time_point<Clock>;
        static constexpr bool is_steady = true;
        static time_point now() noexcept;
    };

    static bool Granted();
    // A check of the lock that began at `asked` found it held: sending may go on until
    // asked + term. A term of zero or less: for as long as the process runs (a lock nobody
    // else can take while this program lives, such as a local file's).
    static void Renew(Clock::time_point asked, std::chrono::milliseconds term);
    // The lock is another program's: nothing is sent any more by this process.
    static void End();
    static bool Ended();
    // A check found the lock held where it can be lost (a renewal with a term, a server's lock):
    // from then on a take is also refused by the server once the lock is not this program's.
    static bool LockCanBeLost();
    // A new program run: the permit stands again, with no term (tests that run the program
    // several times in one process).
    static void Reset();
};

} // namespace vexa::platform
