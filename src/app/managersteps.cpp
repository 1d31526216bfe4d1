#include "addressbook/addressbookmanager.h"
#include "addressbook/resourcehandlerhost.h"
#include "addressbook/serveraddrbkmanager.h"
#include "startupsequence.h"
#include "tools/toolsmanager.h"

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

} // namespace

// One entry per manager the program has, in any order (the sequence orders them by slot). An
// engine joins start-up and shutdown by adding its step here.
std::vector<std::unique_ptr<IManagerStep>> StandardManagerSteps()
{
    std::vector<std::unique_ptr<IManagerStep>> steps;
    steps.push_back(AddressBookStep());
    steps.push_back(std::make_unique<ManagerStep<CToolsManager>>(
        ManagerSlot::Tools, &CResourceHandler::GetToolsManager, &CResourceHandler::SetToolsManager,
        [](CToolsManager &tools) { return tools.Init(); },
        [](CToolsManager &tools) { tools.Stop(); }));
    return steps;
}
