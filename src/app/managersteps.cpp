#include "startupsequence.h"

// One entry per manager the program has, in any order (the sequence orders them by slot). An
// engine joins start-up and shutdown by adding its step here, for example:
//   steps.push_back(std::make_unique<ManagerStep<CScheduler>>(
//       ManagerSlot::Scheduler, &CResourceHandler::GetScheduler, &CResourceHandler::SetScheduler,
//       [](CScheduler &m) { return m.Init(); }, [](CScheduler &m) { m.CleanUp(); }));
std::vector<std::unique_ptr<IManagerStep>> StandardManagerSteps()
{
    std::vector<std::unique_ptr<IManagerStep>> steps;
    return steps;
}
