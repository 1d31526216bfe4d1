// Adds <count> rows to [Item] of the data folder's "Vexa Main", each numbered "highest + 1"
// through the serialised write, to race another process doing the same.
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/serialisedwrite.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

using namespace vexa::platform;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    DataFolder::SetPath(QString::fromLocal8Bit(argv[1]));
    const int writer = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    const QString source = Database::MainSource;
    for (int i = 0; i < count; ++i) {
        const SqlResult done = SerialisedWrite::Run(source, "Item", [&] {
            qint64 id = 0;
            SqlResult next = SerialisedWrite::NextId(source, "Item", "ItemID", id);
            if (!next)
                return next;
            return Database::Exec(source,
                                  "INSERT INTO \"Item\" (\"ItemID\", \"Writer\") VALUES (?, ?)",
                                  {id, writer});
        });
        if (!done) {
            std::fprintf(stderr, "%s\n", qPrintable(done.error));
            return 1;
        }
    }
    return 0;
}
