/*
 * Asks a PostgreSQL server, through libpq's ping, whether it would accept a connection, using a Qt
 * database handle's settings without opening a session, and maps the ping's outcome onto
 * ServerAnswer.
 */
#include "serverping.h"

#include <QSqlDatabase>
#include <libpq-fe.h>
#include <vector>

namespace vexa::platform {

ServerAnswer PingServer(const QSqlDatabase &db)
{
    // The settings as the driver hands them to the client library: the names it gives and the
    // connection's options ("name=value;..."), each as one keyword, so no value needs quoting.
    std::vector<std::pair<QByteArray, QByteArray>> settings;
    const auto set = [&](const char *name, const QString &value) {
        // Empty values are left out so the client library's defaults apply.
        if (!value.isEmpty())
            settings.emplace_back(name, value.toUtf8());
    };
    set("host", db.hostName());
    set("port", db.port() > 0 ? QString::number(db.port()) : QString());
    set("dbname", db.databaseName());
    set("user", db.userName());
    set("password", db.password());
    for (const QString &option : db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = option.section(QLatin1Char('='), 0, 0).trimmed();
        // The caller's connect_timeout is dropped and replaced below by 2 seconds, so the ping's
        // wait stays short.
        if (name != QLatin1String("connect_timeout"))
            set(name.toUtf8().constData(), option.section(QLatin1Char('='), 1).trimmed());
    }
    settings.emplace_back("connect_timeout", "2");
    std::vector<const char *> keywords, values;
    for (const auto &[name, value] : settings) {
        keywords.push_back(name.constData());
        values.push_back(value.constData());
    }
    // PQpingParams reads both arrays up to a null entry; expand_dbname 0 takes dbname as a plain
    // name.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    switch (PQpingParams(keywords.data(), values.data(), 0)) {
    case PQPING_OK:
        return ServerAnswer::Answers;
    case PQPING_REJECT:
        return ServerAnswer::NotYet;
    case PQPING_NO_RESPONSE:
        return ServerAnswer::Silent;
    // Parameters the library could not use end here, and so does any other result.
    case PQPING_NO_ATTEMPT:
        break;
    }
    return ServerAnswer::Unusable;
}

} // namespace vexa::platform
