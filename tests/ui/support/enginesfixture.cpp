/*
 * Builds the real address book and scheduler, starts each one and places it in the resource
 * handler. Teardown runs in reverse: the scheduler first, each handler slot cleared after its
 * CleanUp, then the handler singleton is released.
 */
#include "enginesfixture.h"

#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "scheduling/scheduler.h"

namespace vexa::test {

EnginesTest::EnginesTest()
    : m_addressBook(std::make_unique<CAddressBookManager>()),
      m_scheduler(std::make_unique<CScheduler>())
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // A failed Init is reported, but construction carries on.
    EXPECT_EQ(m_addressBook->Init(), 0);
    handler->SetAddressBookManager(m_addressBook.get());
    EXPECT_EQ(m_scheduler->Init(), 0);
    handler->SetScheduler(m_scheduler.get());
}

EnginesTest::~EnginesTest()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    m_scheduler->CleanUp();
    handler->SetScheduler(nullptr);
    m_addressBook->CleanUp();
    handler->SetAddressBookManager(nullptr);
    CResourceHandler::Release();
}

} // namespace vexa::test
