/*
 * Sets SQLite's default file system to a pass-through layer over the one in use before, so tests
 * can make the files already open fail the way a restarted share fails them. Each handle records
 * the generation current when it was opened. Once MakeOpenHandlesStale raises the cutoff, reads,
 * writes, truncates, syncs and size queries on older handles return I/O errors, while closing,
 * locking and file controls still reach the system file. The constructor installs the layer and
 * the destructor removes it and clears the cutoff.
 */
#include "stalefilehandles.h"

#include <atomic>
#include <sqlite3.h>

namespace vexa::test {

namespace {

// Handles opened before this generation are stale.
std::atomic<int> g_generation{0};
// Handles whose generation is below this fail; at 0 none can, since generations start at 0.
std::atomic<int> g_staleBefore{0};
sqlite3_vfs *g_system = nullptr;
sqlite3_vfs g_layer{};

// SQLite allocates szOsFile bytes per open file: this struct fills the start and the system
// layer's own file object fills the rest.
struct Handle
{
    sqlite3_file base; // first: SQLite sees the handle through it
    int generation;
    sqlite3_file *system; // the system layer's handle, right behind this struct
};

Handle *Of(sqlite3_file *file)
{
    return reinterpret_cast<Handle *>(file);
}

// Example: a handle opened at generation 0 turns stale after one MakeOpenHandlesStale call sets
// the cutoff to 1; a handle opened after that gets 1 and is not stale.
bool Stale(sqlite3_file *file)
{
    return Of(file)->generation < g_staleBefore.load();
}

sqlite3_file *System(sqlite3_file *file)
{
    return Of(file)->system;
}

// Closing is never refused, so a stale handle's system file is still released.
int Close(sqlite3_file *file)
{
    return System(file)->pMethods->xClose(System(file));
}
int Read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    if (Stale(file))
        return SQLITE_IOERR_READ;
    return System(file)->pMethods->xRead(System(file), buffer, amount, offset);
}
int Write(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (Stale(file))
        return SQLITE_IOERR_WRITE;
    return System(file)->pMethods->xWrite(System(file), buffer, amount, offset);
}
int Truncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (Stale(file))
        return SQLITE_IOERR_TRUNCATE;
    return System(file)->pMethods->xTruncate(System(file), size);
}
int Sync(sqlite3_file *file, int flags)
{
    if (Stale(file))
        return SQLITE_IOERR_FSYNC;
    return System(file)->pMethods->xSync(System(file), flags);
}
int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    if (Stale(file))
        return SQLITE_IOERR_FSTAT;
    return System(file)->pMethods->xFileSize(System(file), size);
}
// Locking calls pass through even on stale handles, so SQLite can still give up its locks after an
// I/O error.
int Lock(sqlite3_file *file, int level)
{
    return System(file)->pMethods->xLock(System(file), level);
}
int Unlock(sqlite3_file *file, int level)
{
    return System(file)->pMethods->xUnlock(System(file), level);
}
int CheckReservedLock(sqlite3_file *file, int *out)
{
    return System(file)->pMethods->xCheckReservedLock(System(file), out);
}
int FileControl(sqlite3_file *file, int op, void *argument)
{
    return System(file)->pMethods->xFileControl(System(file), op, argument);
}
int SectorSize(sqlite3_file *file)
{
    return System(file)->pMethods->xSectorSize(System(file));
}
int DeviceCharacteristics(sqlite3_file *file)
{
    return System(file)->pMethods->xDeviceCharacteristics(System(file));
}

// Without the shared-memory and memory-map methods: SQLite then keeps a WAL index in memory of
// its own only in exclusive mode, and files are read through xRead, where staleness shows.
sqlite3_io_methods Methods()
{
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    return methods;
}
const sqlite3_io_methods kMethods = Methods();

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    Handle *handle = Of(file);
    // The generation is stamped before the system open, so a handle opened after
    // MakeOpenHandlesStale always carries the new value.
    handle->generation = g_generation.load();
    handle->system = reinterpret_cast<sqlite3_file *>(handle + 1);
    // pMethods stays null unless the system open succeeds, so SQLite does not call this layer's
    // xClose on a handle that never opened.
    handle->base.pMethods = nullptr;
    const int opened = g_system->xOpen(g_system, name, handle->system, flags, outFlags);
    if (opened == SQLITE_OK)
        handle->base.pMethods = &kMethods;
    return opened;
}

int Delete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_system->xDelete(g_system, name, syncDir);
}
int Access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_system->xAccess(g_system, name, flags, out);
}
int FullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_system->xFullPathname(g_system, name, size, out);
}
int Randomness(sqlite3_vfs *, int size, char *out)
{
    return g_system->xRandomness(g_system, size, out);
}
int Sleep(sqlite3_vfs *, int microseconds)
{
    return g_system->xSleep(g_system, microseconds);
}
int CurrentTime(sqlite3_vfs *, double *now)
{
    return g_system->xCurrentTime(g_system, now);
}
int LastError(sqlite3_vfs *, int size, char *out)
{
    // A version-1 system layer may leave xGetLastError null; 0 is returned then.
    return g_system->xGetLastError ? g_system->xGetLastError(g_system, size, out) : 0;
}

} // namespace

StaleFileHandles::StaleFileHandles()
{
    // Read before registering: registering with 1 makes this layer the default, and the lookup
    // would then find the layer itself.
    g_system = sqlite3_vfs_find(nullptr);
    g_layer = sqlite3_vfs{};
    g_layer.iVersion = 1;
    // Room for this layer's struct plus the system's file object, which Open places right behind
    // it.
    g_layer.szOsFile = int(sizeof(Handle)) + g_system->szOsFile;
    g_layer.mxPathname = g_system->mxPathname;
    g_layer.zName = "vexa-stale-handles";
    g_layer.xOpen = Open;
    g_layer.xDelete = Delete;
    g_layer.xAccess = Access;
    g_layer.xFullPathname = FullPathname;
    g_layer.xRandomness = Randomness;
    g_layer.xSleep = Sleep;
    g_layer.xCurrentTime = CurrentTime;
    g_layer.xGetLastError = LastError;
    sqlite3_vfs_register(&g_layer, 1);
}

StaleFileHandles::~StaleFileHandles()
{
    sqlite3_vfs_unregister(&g_layer);
    // The generation counter keeps its value, but with the cutoff at 0 no handle is stale for the
    // next instance.
    g_staleBefore = 0;
}

void StaleFileHandles::MakeOpenHandlesStale()
{
    // Every handle open now has a generation below the new cutoff; handles opened afterwards get
    // the cutoff itself and work.
    g_staleBefore = ++g_generation;
}

} // namespace vexa::test
