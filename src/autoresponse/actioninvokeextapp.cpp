#include "actioninvokeextapp.h"

#include "actionfiles.h"
#include "core/resourcehandler.h"
#include "platform/launcher.h"

#include <QFileInfo>

void CActionInvokeExtApp::Execute(const CAction &entry, SMS_RCV_ITEM &, const QString &)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    const QString named = entry.Param(0);
    if (named.isEmpty()) {
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("Invoke External Application: no program or document named"));
        return;
    }
    // A name the data folder holds is taken there; anything else (an address, a name on the
    // search path) is handed on as it stands.
    const QString resolved = actionfiles::Resolve(named);
    const QFileInfo file(resolved);
    const QString target = file.exists() ? resolved : named;

    QString program = QStringLiteral("xdg-open");
    QStringList arguments{target};
    if (file.isFile() && file.isExecutable()) {
        program = target;
        arguments.clear();
    }
    QString error;
    if (!vexa::platform::Launcher::Get().StartDetached(program, arguments, &error))
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("Invoke External Application: %1 could not be opened: %2")
                         .arg(target, error));
}
