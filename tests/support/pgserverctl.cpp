// Starts and stops the PostgreSQL server that a whole ctest run shares: "start DIR" before the
// first test that needs it, "stop DIR" after the last one.
#include "pgserver.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || (arguments[1] != "start" && arguments[1] != "stop")) {
        std::fprintf(stderr, "usage: %s start|stop STATE_DIR\n", argv[0]);
        return 2;
    }
    if (arguments[1] == "stop") {
        vexa::test::PgServer::StopShared(arguments[2]);
        return 0;
    }
    vexa::test::PgServer server;
    const bool ok = server.StartShared(arguments[2]);
    if (server.IsRunning())
        std::printf("PostgreSQL test server on 127.0.0.1:%d\n", server.Port());
    else if (!server.SkipReason().isEmpty())
        std::printf("PostgreSQL tests will be skipped: %s\n", qPrintable(server.SkipReason()));
    else
        std::fprintf(stderr, "%s\n", qPrintable(server.Error()));
    return ok ? 0 : 1;
}
