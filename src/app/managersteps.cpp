#include "addressbook/addressbookmanager.h"
#include "addressbook/resourcehandlerhost.h"
#include "addressbook/serveraddrbkmanager.h"
#include "agents/agentmanager.h"
#include "agents/transactionmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "eim/eimanager.h"
#include "eim/httpsmsmanager.h"
#include "eim/vexaagentwrapper.h"
#include "eim/vexaserver.h"
#include "modem/gsmterminalmanager.h"
#include "scheduling/apptbkmanager.h"
#include "scheduling/eventmanager.h"
#include "scheduling/scheduler.h"
#include "programterminalservices.h"
#include "startupsequence.h"
#include "tools/toolsmanager.h"
#include "ui/messaging/autodetectmodemdlg.h"
#include "ui/widgets/messageboxnotifier.h"

namespace {

// The address book: the server engine when the server-address-book setting is on, else the
// local engine, both on the resource handler's lock and log.
std::unique_ptr<IManagerStep> AddressBookStep()
{
    static ResourceHandlerAddrBkHost host;
    return std::make_unique<ManagerStep<CBaseAddrBkManager>>(
        ManagerSlot::AddressBook, &CResourceHandler::GetAddressBookManager,
        &CResourceHandler::SetAddressBookManager, [](CBaseAddrBkManager &m) { return m.Init(); },
        [](CBaseAddrBkManager &m) { m.CleanUp(); },
        [](CResourceHandler &handler) -> CBaseAddrBkManager * {
            if (handler.IsServerAddrBk())
                return new (std::nothrow) CServerAddrBkManager(&host);
            return new (std::nothrow) CAddressBookManager(&host);
        });
}

// The program finds its modems with the detection window where there is a display, else with
// the detection alone (the manager's own).
std::shared_ptr<IModemDetector> StandardDetector()
{
    if (vexa::ui::MessageBoxNotifier::HasDisplay())
        return std::make_shared<CModemDetectionWindow>();
    return nullptr;
}

// The external interface kinds this program can build from EIM.ini. Each kind (GSM terminal
// manager, HTTP gateway, agent and server sides) registers its factory here once it exists; an
// EIM.ini that names a kind not listed here stops start-up with 202 and a log line naming it.
CInterfaceRegistry StandardInterfaceKinds(const ModemDetectorFactory &detector)
{
    CInterfaceRegistry kinds;
    kinds.Register(ExtInterfaceName::GSMTerminalManager, [detector] {
        return std::make_unique<CGSMTerminalManager>(ProgramTerminalServices(),
                                                     detector ? detector() : StandardDetector());
    });
    kinds.Register(ExtInterfaceName::HTTPSMS, [] {
        HTTPSMSServices services;
        services.durableQueue = true;
        return std::make_unique<CHTTPSMSManager>(std::move(services));
    });
    kinds.Register(ExtInterfaceName::VexaAgent, [] {
        return std::make_unique<CVexaAgentWrapper>(std::make_shared<CStandardAgentSideHost>());
    });
    kinds.Register(ExtInterfaceName::VexaServer, [] { return std::make_unique<CVexaServer>(); });
    return kinds;
}

// The external interface manager, last in start-up and first in shutdown.
std::unique_ptr<IManagerStep> EIManagerStep(const ModemDetectorFactory &detector)
{
    return std::make_unique<ManagerStep<CEIManager>>(
        ManagerSlot::EIManager, &CResourceHandler::GetEIManager, &CResourceHandler::SetEIManager,
        [](CEIManager &m) { return m.Init(); }, [](CEIManager &m) { m.CleanUp(); },
        [detector](CResourceHandler &) {
            return new (std::nothrow) CEIManager(StandardInterfaceKinds(detector));
        });
}

} // namespace

// One entry per manager the program has, in any order (the sequence orders them by slot). An
// engine joins start-up and shutdown by adding its step here.
std::vector<std::unique_ptr<IManagerStep>> StandardManagerSteps(ModemDetectorFactory detector)
{
    std::vector<std::unique_ptr<IManagerStep>> steps;
    steps.push_back(AddressBookStep());
    steps.push_back(std::make_unique<ManagerStep<CToolsManager>>(
        ManagerSlot::Tools, &CResourceHandler::GetToolsManager, &CResourceHandler::SetToolsManager,
        [](CToolsManager &tools) { return tools.Init(); },
        [](CToolsManager &tools) { tools.Stop(); }));
    steps.push_back(std::make_unique<ManagerStep<CAgentManager>>(
        ManagerSlot::Agents, &CResourceHandler::GetAgentManager, &CResourceHandler::SetAgentManager,
        [](CAgentManager &agents) { return agents.LoadAgents(); },
        [](CAgentManager &agents) { agents.CleanUp(); }));
    steps.push_back(std::make_unique<ManagerStep<CTransactionManager>>(
        ManagerSlot::Transactions, &CResourceHandler::GetTransactionManager,
        &CResourceHandler::SetTransactionManager,
        [](CTransactionManager &log) { return log.Init(); },
        [](CTransactionManager &log) { log.CleanUp(); }));
    steps.push_back(std::make_unique<ManagerStep<CEventManager>>(
        ManagerSlot::Events, &CResourceHandler::GetEventManager, &CResourceHandler::SetEventManager,
        [](CEventManager &events) { return events.Start(); },
        [](CEventManager &events) { events.Stop(); }));
    steps.push_back(std::make_unique<ManagerStep<CScheduler>>(
        ManagerSlot::Scheduler, &CResourceHandler::GetScheduler, &CResourceHandler::SetScheduler,
        [](CScheduler &scheduler) { return scheduler.Init(); },
        [](CScheduler &scheduler) { scheduler.CleanUp(); }));
    steps.push_back(std::make_unique<ManagerStep<CAutoResponseManager>>(
        ManagerSlot::AutoResponse, &CResourceHandler::GetAutoResponseManager,
        &CResourceHandler::SetAutoResponseManager,
        [](CAutoResponseManager &ars) { return ars.Init(); },
        [](CAutoResponseManager &ars) { ars.Stop(); }));
    steps.push_back(std::make_unique<ManagerStep<CApptBkManager>>(
        ManagerSlot::ApptBk, &CResourceHandler::GetApptBkManager,
        &CResourceHandler::SetApptBkManager, [](CApptBkManager &appts) { return appts.Start(); },
        [](CApptBkManager &appts) { appts.Stop(); }));
    steps.push_back(EIManagerStep(detector));
    return steps;
}
