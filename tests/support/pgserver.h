#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

namespace vexa::test {

// A throw-away PostgreSQL server from Debian's postgresql package: initdb into a temporary
// folder, pg_ctl on a free port of 127.0.0.1 with trust authentication, stopped and removed at
// the end. As root (initdb and postgres refuse to run as root) the server runs as the postgres
// user in a folder that user owns.
//
// Under ctest one server serves the whole run: the fixture tests "pgserver_start" and
// "pgserver_stop" start and stop it and leave its port in the folder named by VEXA_TEST_PGSERVER.
// A test program run by hand starts its own server on first use and stops it at exit.
class PgServer
{
public:
    // The server for this process, started or found on first call.
    static PgServer &Shared();

    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Why there is no server when the binaries are missing (tests skip); empty otherwise.
    QString SkipReason() const { return m_skipReason; }
    // Why the server could not be started although the binaries are there (tests fail).
    QString Error() const { return m_error; }
    bool IsRunning() const { return m_port > 0; }
    int Port() const { return m_port; }

    // A new empty database on the server, named uniquely for this process.
    bool CreateDatabase(QString &name, QString *error);
    // Drops the databases CreateDatabase made, connections to them and all. A test program calls
    // it (through DropSharedDatabases) as it ends: a run makes thousands of them, several
    // megabytes each, and the shared server would otherwise hold them all until its stop.
    void DropCreatedDatabases();
    // DropCreatedDatabases on the shared server of a run, when this process used it.
    static void DropSharedDatabases();
    // Runs one statement as the server's superuser on its "postgres" database (tests that end
    // another connection, drop a database).
    bool RunAdmin(const QString &sql, QString *error = nullptr);

    // Who must give a password: nobody (trust), or every user but the server's superuser (whom
    // RunAdmin and CreateDatabase connect as).
    enum class Authentication
    {
        Trust,
        PasswordsButSuperuser
    };

    // Starts a server in a new temporary folder. Returns false with SkipReason() or Error().
    bool Start(Authentication authentication = Authentication::Trust);
    // Stops the server this object started and removes its folder.
    void Stop();

    // The run's shared server: its state is kept in stateDir.
    bool StartShared(const QString &stateDir);
    static void StopShared(const QString &stateDir);

private:
    bool Attach(const QString &stateDir, QString *folder = nullptr);

    QString m_folder;    // the temporary folder holding data/ and the log; empty when not ours
    QString m_stateFile; // the run's state file, told the folder as soon as it exists
    std::mutex m_createdLock;
    QStringList m_created; // the databases CreateDatabase made
    int m_port = 0;
    QString m_skipReason;
    QString m_error;
};

} // namespace vexa::test
