#pragma once

namespace vexa::test {

// While one lives, SQLite opens its files through a layer of the test's own over the system's:
// after MakeOpenHandlesStale(), every read and write through a file handle open at that moment
// fails with an I/O error, as handles do on a network share whose server restarted or replaced
// the file (NFS's "stale file handle"); a handle opened after that works. Install it before the
// connections it is to reach are opened, and let it go after they are closed.
class StaleFileHandles
{
public:
    StaleFileHandles();
    ~StaleFileHandles();
    StaleFileHandles(const StaleFileHandles &) = delete;
    StaleFileHandles &operator=(const StaleFileHandles &) = delete;

    static void MakeOpenHandlesStale();
};

} // namespace vexa::test
