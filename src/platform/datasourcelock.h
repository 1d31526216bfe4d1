#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace vexa::platform {

// One program per data source, held while the program runs. Two programs on one main database
// would each take over the other's queue entries and send them again; PCs work together through
// the server and agent link instead. On SQLite the lock is a lock file beside the database file,
// so two data folders naming one file by path are caught as well; on a server it is an advisory
// lock of a connection of its own, which the server gives up when that connection ends (a crashed
// program blocks nobody). That also happens when the connection is lost while the program runs:
// Keep() then takes the lock again on a new connection, or finds another program holding it.
//
// Used on the thread that made it (its connection is that thread's).
class DataSourceLock
{
public:
    enum class State
    {
        Held,          // this program holds it
        HeldElsewhere, // another program holds it
        Unreachable,   // the database could not be reached to take it (see the error)
    };

    explicit DataSourceLock(QString dataSource);
    ~DataSourceLock();
    DataSourceLock(const DataSourceLock &) = delete;
    DataSourceLock &operator=(const DataSourceLock &) = delete;

    State Take(QString *error = nullptr);
    // Whether it is still held, taking it again when the server dropped the connection holding it.
    State Keep(QString *error = nullptr);
    // A server's lock may be lost with its connection and needs Keep() now and then.
    bool NeedsKeeping() const;
    // The database as the user knows it: the file, or the database and its server.
    QString Where() const;

private:
    State TakeOnServer(QString *error);
    void CloseConnection();

    QString m_dataSource;
    QString m_connectionName;
    std::unique_ptr<QLockFile> m_file;
    bool m_held = false;
};

} // namespace vexa::platform
