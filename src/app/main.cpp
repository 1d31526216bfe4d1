#include "core/configmanager.h"
#include "core/debugtool.h"
#include "defaultfiles.h"
#include "platform/datafolder.h"

#include <QCoreApplication>
#include <cstdio>

using vexa::platform::DataFolder;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    DataFolder::SetPath(DataFolder::Resolve(
        DataFolder::OptionValue(app.arguments(), QStringLiteral("--data"))));
    QString error;
    if (!DataFolder::Ensure(DefaultDataFiles(), &error)) {
        std::fprintf(stderr, "Vexa: %s\n", qPrintable(error));
        return 2;
    }
    CConfigManager::StoreAppFolder();
    CDebugTool log;
    log.LoadSettings();
    log.Log(CDebugTool::Note, QStringLiteral("Vexa started in %1").arg(DataFolder::Path()));
    std::fprintf(stderr, "Vexa: data folder %s\n", qPrintable(DataFolder::Path()));
    return 0;
}
