#pragma once

class QSqlDatabase;

namespace vexa::platform {

// How a PostgreSQL server met a login that failed. Qt's driver gives only the client library's
// words, not whether they came from the server; the client library's ping tells it.
enum class ServerAnswer
{
    Answers,  // the server is up and answers logins: it refused this one (a wrong password, a
              // database that does not exist) or would take it now
    NotYet,   // the server is starting up or shutting down and says so (SQLSTATE 57P03)
    Silent,   // nothing answered: no server listens there, or the network does not reach it
    Unusable, // the connection's settings are such that no login could be tried
};

// Pings the server of a PostgreSQL connection with the connection's settings (it need not be
// open). A server that has just answered a login answers the ping at once, so the ping waits at
// most the client library's least connect time-out, 2 s, for an answer.
ServerAnswer PingServer(const QSqlDatabase &db);

} // namespace vexa::platform
