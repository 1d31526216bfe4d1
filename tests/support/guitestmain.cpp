#include "support/pgserver.h"
#include "ui/widgets/readonlyfields.h"
#include "ui/widgets/sectionclick.h"
#include "ui/widgets/wholetextrows.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Windows under test take typing into their date and time fields, show their read-only
    // fields and lay out their list rows as the program's do.
    vexa::ui::SelectSectionOnClickInEveryField();
    vexa::ui::LookReadOnlyInEveryField();
    vexa::ui::LayOutWholeTextRowsInEveryList();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vexa::test::PgServer::DropSharedDatabases();
    return result;
}
