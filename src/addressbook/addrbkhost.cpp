/*
 * Gives the standalone host a single debug log whose settings load once, even when threads log at
 * the same time, and reads the referral points afresh from General.ini at each call.
 */
#include "addrbkhost.h"

#include "core/configmanager.h"
#include "core/debugtool.h"

void StandaloneAddrBkHost::Log(int level, const QString &text)
{
    static CDebugTool log;
    static std::once_flag loaded;
    std::call_once(loaded, [] { log.LoadSettings(); });
    log.Log(level, text);
}

int StandaloneAddrBkHost::PointsPerReferral()
{
    return CConfigManager(QStringLiteral("General.ini"))
        .Int(QStringLiteral("General"), QStringLiteral("PointsPerReferral"), 0);
}
