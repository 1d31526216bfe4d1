#include "startupsequence.h"
#include "tools/toolsmanager.h"

// One entry per manager the program has, in any order (the sequence orders them by slot). An
// engine joins start-up and shutdown by adding its step here.
std::vector<std::unique_ptr<IManagerStep>> StandardManagerSteps()
{
    std::vector<std::unique_ptr<IManagerStep>> steps;
    steps.push_back(std::make_unique<ManagerStep<CToolsManager>>(
        ManagerSlot::Tools, &CResourceHandler::GetToolsManager, &CResourceHandler::SetToolsManager,
        [](CToolsManager &tools) { return tools.Init(); },
        [](CToolsManager &tools) { tools.Stop(); }));
    return steps;
}
