/*
 * Runs every test under a Qt core application, then drops the PostgreSQL databases the tests
 * shared.
 */
#include "support/pgserver.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Dropped only once all tests have run; the tests' result is returned unchanged.
    vexa::test::PgServer::DropSharedDatabases();
    return result;
}
